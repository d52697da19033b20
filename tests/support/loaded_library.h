// A library loaded by path as hosts load it (dlopen, LoadLibraryA), and the
// driver's entry points bound by name, for the tests that act as hosts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "entry_points/table.h"

namespace systemepc::testing {

class loaded_library {
 public:
  // Loads at once; loaded() tells whether it worked, error() why not.
  explicit loaded_library(const std::string& path);
  loaded_library(const loaded_library&) = delete;
  loaded_library& operator=(const loaded_library&) = delete;
  ~loaded_library() { unload(); }

  bool loaded() const { return handle_ != nullptr; }
  // The loader's handle (an HMODULE on Windows).
  void* handle() const { return handle_; }
  const std::string& error() const { return error_; }
  // The address exported under exactly this name, or null.
  void* symbol(const char* name) const;
  template <class F>
  F* get(const char* name) const {
    return reinterpret_cast<F*>(symbol(name));
  }
  // True when the loader let it go (dlclose, FreeLibrary), or nothing was loaded.
  bool unload();

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// An entry point of the list and where the loaded library has it (null when
// it does not export it).
struct bound_entry_point {
  const entry_points::entry_point* description;
  void* address;
};

// The driver loaded by path, with every listed entry point looked up once.
class loaded_driver : public loaded_library {
 public:
  explicit loaded_driver(const std::string& path);

  const std::vector<bound_entry_point>& entry_points() const { return bound_; }
  // The names the library does not export.
  std::vector<std::string> missing() const;
  // Null for a name that is not listed.
  const bound_entry_point* find(std::string_view name) const;

 private:
  std::vector<bound_entry_point> bound_;
};

}  // namespace systemepc::testing
