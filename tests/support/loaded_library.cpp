/*
 * Looks up each listed entry point once, at construction, and keeps the results in the table's
 * order; missing() and find() then read that list without asking the loader again.
 */
#include "loaded_library.h"

namespace systemepc::testing {

loaded_driver::loaded_driver(const std::string& path) : loaded_library(path) {
  // After a failed load the list is filled all the same, with null addresses, so missing() names
  // the whole table.
  for (const entry_points::entry_point& e : entry_points::all) {
    bound_.push_back({&e, loaded() ? symbol(std::string(e.name).c_str()) : nullptr});
  }
}

std::vector<std::string> loaded_driver::missing() const {
  std::vector<std::string> names;
  for (const bound_entry_point& e : bound_) {
    if (e.address == nullptr) names.emplace_back(e.description->name);
  }
  return names;
}

const bound_entry_point* loaded_driver::find(std::string_view name) const {
  for (const bound_entry_point& e : bound_) {
    if (e.description->name == name) return &e;
  }
  return nullptr;
}

}  // namespace systemepc::testing
