/*
 * Binds the listed entry points to addresses in a loaded library and calls them by name. open
 * fills bound_, the lookups read it, and both call methods go through resolved, which throws for a
 * name that is unlisted or has no address, before handing over to the host functions.
 */
#include "host/driver.h"

#include <stdexcept>

namespace systemepc::host {

std::array<bound_entry_point, entry_points::count> driver::unbound() {
  std::array<bound_entry_point, entry_points::count> all{};
  // Slot i belongs to entry i of the list; find relies on this when it indexes bound_ with
  // index_of.
  for (std::size_t i = 0; i < entry_points::count; ++i) all[i].entry = &entry_points::all[i];
  return all;
}

bool driver::open(const std::string& path) {
  // Reset before loading, so that a failed open leaves no addresses from an earlier library.
  bound_ = unbound();
  if (!library_.open(path)) return false;
  for (bound_entry_point& b : bound_)
    b.address = library_.symbol(std::string(b.entry->name).c_str());
  return true;
}

bool driver::unload() {
  // The addresses go before the library does, so none is left pointing into unloaded code.
  bound_ = unbound();
  return library_.unload();
}

const bound_entry_point* driver::find(std::string_view name) const {
  const entry_points::entry_point* e = entry_points::find(name);
  return e == nullptr ? nullptr : &bound_[entry_points::index_of(*e)];
}

void* driver::address(std::string_view name) const {
  const bound_entry_point* b = find(name);
  return b == nullptr ? nullptr : b->address;
}

int driver::resolved_count() const {
  int n = 0;
  for (const bound_entry_point& b : bound_) n += b.address != nullptr ? 1 : 0;
  return n;
}

std::vector<std::string> driver::missing() const {
  std::vector<std::string> names;
  for (const bound_entry_point& b : bound_) {
    if (b.address == nullptr) names.emplace_back(b.entry->name);
  }
  return names;
}

const bound_entry_point& driver::resolved(std::string_view name) const {
  const bound_entry_point* b = find(name);
  if (b == nullptr || b->address == nullptr)
    throw std::invalid_argument("no entry point " + std::string(name));
  return *b;
}

value driver::call(std::string_view name, std::span<const value> arguments) const {
  const bound_entry_point& b = resolved(name);
  // The host:: is needed: a plain call would find this class's own members.
  return host::call(*b.entry, b.address, arguments);
}

measured_result driver::call_measured(std::string_view name,
                                      std::span<const value> arguments) const {
  const bound_entry_point& b = resolved(name);
  return host::call_measured(*b.entry, b.address, arguments);
}

}  // namespace systemepc::host
