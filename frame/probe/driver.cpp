/*
 * Loads a driver library, looks up the table's entry points once and calls them by name. The
 * addresses sit in an array parallel to the table, so open has to succeed before a call can find
 * its target. Results are then copied, compared and shown apart from the driver's own text memory.
 */
#include "driver.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "text.h"

namespace systemepc::probe {

bool driver::open(const std::string& path, std::string& error) {
  if (!library_.open(path, error)) return false;
  // A missing symbol does not fail the load; its slot stays null and counts as unresolved.
  for (std::size_t i = 0; i < entry_points::count; ++i) {
    addresses_[i] = library_.symbol(std::string(entry_points::all[i].name).c_str());
  }
  return true;
}

int driver::resolved_count() const {
  int n = 0;
  for (void* a : addresses_) n += a != nullptr ? 1 : 0;
  return n;
}

// Null stands both for a name outside the table and for one the library lacks.
void* driver::address(std::string_view name) const {
  const entry_points::entry_point* e = entry_points::find(name);
  return e == nullptr ? nullptr : addresses_[entry_points::index_of(*e)];
}

value driver::call(std::string_view name, std::initializer_list<value> arguments) const {
  const entry_points::entry_point* e = entry_points::find(name);
  void* a = address(name);
  if (e == nullptr || a == nullptr) throw std::logic_error("no entry point " + std::string(name));
  return invoke(a, *e, std::span<const value>(arguments.begin(), arguments.size()));
}

// Throws std::bad_variant_access if the entry point returns a number.
const char* driver::call_text(std::string_view name, std::initializer_list<value> arguments) const {
  return std::get<const char*>(call(name, arguments));
}

copied_result copy_result(const value& result) {
  copied_result c{result, std::nullopt};
  if (const auto* t = std::get_if<const char*>(&result); t != nullptr && *t != nullptr) {
    c.text = std::string(*t);
    c.raw = static_cast<const char*>(nullptr);  // the pointer may not outlive the next text call
  }
  return c;
}

// Kinds must match first, so int 1 differs from double 1.0.
bool operator==(const copied_result& a, const copied_result& b) {
  if (a.raw.index() != b.raw.index()) return false;
  if (const auto* x = std::get_if<double>(&a.raw)) {
    // Bit for bit, with every NaN equal to every NaN.
    const double y = std::get<double>(b.raw);
    if (std::isnan(*x) || std::isnan(y)) return std::isnan(*x) && std::isnan(y);
    // The sign test separates 0.0 from -0.0, which == treats as equal.
    return std::signbit(*x) == std::signbit(y) && *x == y;
  }
  if (const auto* x = std::get_if<int>(&a.raw)) return *x == std::get<int>(b.raw);
  // Copied texts have a null raw pointer, so only this field tells a null text from "".
  return a.text == b.text;
}

std::string show(const copied_result& result) {
  if (const auto* x = std::get_if<int>(&result.raw)) return std::to_string(*x);
  if (const auto* x = std::get_if<double>(&result.raw)) return write_double(*x);
  return result.text ? utf8_from_cp1252(*result.text) : "(null)";
}

}  // namespace systemepc::probe
