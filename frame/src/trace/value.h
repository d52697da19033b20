// An argument or result of a call as library code holds it (the tracer, the
// trace's notation): its kind from the entry-point table and one field for
// each kind, plain data with no checked access and nothing that can throw.
// Hosts hold the same in host::value (host/value.h), a variant whose access
// is checked; host::to_trace() and host::from_trace() convert between them.
#pragma once

#include <cstdint>

#include "entry_points/table.h"

namespace systemepc::trace {

struct value {
  entry_points::kind kind = entry_points::kind::text;
  std::int32_t integer = 0;    // for kind integer
  double real = 0.0;           // for kind real
  const char* text = nullptr;  // for kind text: a pointer, null allowed

  static value of(int v) noexcept { return {entry_points::kind::integer, v, 0.0, nullptr}; }
  static value of(double v) noexcept { return {entry_points::kind::real, 0, v, nullptr}; }
  static value of(const char* v) noexcept { return {entry_points::kind::text, 0, 0.0, v}; }
};

}  // namespace systemepc::trace
