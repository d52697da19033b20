// An argument or result of a call as the tracer keeps it: its kind from the
// entry-point table, and its value.
#pragma once

#include <cstdint>

#include "entry_points/table.h"

namespace systemepc::tracer {

struct value {
  entry_points::kind kind = entry_points::kind::text;
  std::int32_t integer = 0;
  double real = 0.0;
  const char* text = nullptr;

  static value of(int v) noexcept { return {entry_points::kind::integer, v, 0.0, nullptr}; }
  static value of(double v) noexcept { return {entry_points::kind::real, 0, v, nullptr}; }
  static value of(const char* v) noexcept { return {entry_points::kind::text, 0, 0.0, v}; }
};

}  // namespace systemepc::tracer
