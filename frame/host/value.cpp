#include "host/value.h"

#include <cmath>

namespace systemepc::host {

entry_points::kind kind_of(const value& v) {
  if (std::holds_alternative<int>(v)) return entry_points::kind::integer;
  if (std::holds_alternative<double>(v)) return entry_points::kind::real;
  return entry_points::kind::text;
}

trace::value to_trace(const value& v) noexcept {
  if (const auto* i = std::get_if<int>(&v)) return trace::value::of(*i);
  if (const auto* d = std::get_if<double>(&v)) return trace::value::of(*d);
  return trace::value::of(*std::get_if<const char*>(&v));
}

value from_trace(const trace::value& v) noexcept {
  switch (v.kind) {
    case entry_points::kind::integer:
      return v.integer;
    case entry_points::kind::real:
      return v.real;
    case entry_points::kind::text:
      break;
  }
  return v.text;
}

copied_result copy_result(const value& result) {
  copied_result c{result, std::nullopt};
  if (const auto* t = std::get_if<const char*>(&result); t != nullptr && *t != nullptr) {
    c.text = std::string(*t);
    c.raw = static_cast<const char*>(nullptr);  // the pointer may not outlive the next text call
  }
  return c;
}

bool operator==(const copied_result& a, const copied_result& b) {
  if (a.raw.index() != b.raw.index()) return false;
  if (const auto* x = std::get_if<double>(&a.raw)) {
    const double y = std::get<double>(b.raw);
    if (std::isnan(*x) || std::isnan(y)) return std::isnan(*x) && std::isnan(y);
    // The == alone would take 0.0 and -0.0 as equal; the sign bits tell them apart.
    return std::signbit(*x) == std::signbit(y) && *x == y;
  }
  if (const auto* x = std::get_if<int>(&a.raw)) return *x == std::get<int>(b.raw);
  // copy_result leaves raw null for texts, so only text decides: nullopt (a null text) differs
  // from an empty string.
  return a.text == b.text;
}

}  // namespace systemepc::host
