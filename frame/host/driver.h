// A driver loaded by path with every name of the entry-point list bound
// once, and its entry points called by name through their exact types.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry_points/table.h"
#include "host/call.h"
#include "host/library.h"
#include "host/value.h"

namespace systemepc::host {

// An entry point of the list and where the loaded driver has it (null when
// it does not export it).
struct bound_entry_point {
  const entry_points::entry_point* entry = nullptr;
  void* address = nullptr;
};

class driver {
 public:
  driver() = default;
  // Loads and binds at once; loaded() tells whether it worked, error() why not.
  explicit driver(const std::string& path) { open(path); }
  driver(const driver&) = delete;
  driver& operator=(const driver&) = delete;

  // Loads the file (as library::open does) and looks every listed name up
  // by its bare name. False with error() when the file does not load.
  bool open(const std::string& path);
  // Forgets the bindings; true when the loader let the library go.
  bool unload();

  bool loaded() const { return library_.loaded(); }
  const std::string& error() const { return library_.error(); }
  const host::library& library() const { return library_; }

  // Every listed entry point, in the list's order, bound or not.
  std::span<const bound_entry_point> entry_points() const { return bound_; }
  // Null for a name that is not listed.
  const bound_entry_point* find(std::string_view name) const;
  // Where the driver has a listed name, or null.
  void* address(std::string_view name) const;
  bool has(std::string_view name) const { return address(name) != nullptr; }
  int resolved_count() const;
  // The listed names the driver does not export.
  std::vector<std::string> missing() const;
  // The address exported under exactly this name, listed or not (ea@4).
  void* lookup(const char* exact_name) const { return library_.symbol(exact_name); }

  // Calls a listed name that resolves (throws std::invalid_argument
  // otherwise, or for arguments the signature does not take).
  value call(std::string_view name, std::span<const value> arguments) const;
  value call(std::string_view name, std::initializer_list<value> arguments) const {
    return call(name, std::span<const value>(arguments.begin(), arguments.size()));
  }
  measured_result call_measured(std::string_view name, std::span<const value> arguments) const;
  measured_result call_measured(std::string_view name,
                                std::initializer_list<value> arguments) const {
    return call_measured(name, std::span<const value>(arguments.begin(), arguments.size()));
  }

 private:
  const bound_entry_point& resolved(std::string_view name) const;

  host::library library_;
  std::array<bound_entry_point, entry_points::count> bound_ = unbound();

  static std::array<bound_entry_point, entry_points::count> unbound();
};

// One call of a bound entry point (see host::call).
inline value call(const bound_entry_point& b, std::span<const value> arguments) {
  return call(*b.entry, b.address, arguments);
}

}  // namespace systemepc::host
