// A shared library loaded at run time by path, as a host loads a driver:
// dlopen on Linux, LoadLibraryA on Windows (one implementation per OS,
// <os>/library.cpp). Unloaded when destroyed.
#pragma once

#include <string>

namespace systemepc::host {

class library {
 public:
  library() = default;
  // Loads at once; loaded() tells whether it worked, error() why not.
  explicit library(const std::string& path) { open(path); }
  library(const library&) = delete;
  library& operator=(const library&) = delete;
  ~library() { unload(); }

  // Loads the file at path (a bare file name on Linux means the current
  // folder, not the loader's search path; on Windows the loader's own order
  // applies, which starts with the program's folder). Anything loaded before
  // is unloaded first. False with a one-line reason in error() on failure.
  bool open(const std::string& path);
  // True when the loader let the library go (dlclose, FreeLibrary), or when
  // nothing was loaded.
  bool unload();

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  // The loader's handle (an HMODULE on Windows), null when nothing is loaded.
  void* handle() const { return handle_; }
  // The address exported under exactly this name, or null.
  void* symbol(const char* name) const;
  template <class F>
  F* get(const char* name) const {
    return reinterpret_cast<F*>(symbol(name));
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace systemepc::host
