// What crosses an entry point's boundary, as a host holds it: an argument
// or a result is an int, a double or a text pointer (null allowed), the
// alternative it holds telling which, so that reading it as another kind
// fails (std::get). Library code holds the same as trace::value
// (trace/value.h), plain data with its kind beside it; the two conversions
// below are the only ones between them.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "entry_points/table.h"
#include "trace/value.h"

namespace systemepc::host {

using value = std::variant<int, double, const char*>;

// The same value as library code holds it, and back: kind and bits kept,
// a text's pointer kept (not its bytes).
trace::value to_trace(const value& v) noexcept;
value from_trace(const trace::value& v) noexcept;

// The kind of the table (integer, real, text) that a value holds.
entry_points::kind kind_of(const value& v);

// A result copied at once: a text result lives only until the next call
// that returns text, so its bytes are taken before anything else runs. A
// null text stays distinguishable from an empty one.
struct copied_result {
  value raw;                        // a number, or a null text pointer
  std::optional<std::string> text;  // the bytes of a non-null text result

  // Numbers bit for bit (every NaN equal to every NaN, -0.0 apart from
  // 0.0), texts byte for byte.
  friend bool operator==(const copied_result& a, const copied_result& b);
};

copied_result copy_result(const value& result);

}  // namespace systemepc::host
