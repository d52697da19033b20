// The tracer's call into its driver where the families' conventions differ
// (32-bit x86 Windows): the argument words pushed by hand and the stack
// pointer measured around the call and put back, so that a driver that gets
// a convention wrong is noted and cannot unbalance the host. A piece of its
// own, to be swapped for a shared one.
#pragma once

#include <cstdint>

namespace systemepc::tracer {

// False where there is one calling convention and nothing to measure.
bool measured_calls_available() noexcept;

struct measured_result {
  // The stack pointer after the call minus the one before the pushes: 0
  // when the callee removed its arguments (stdcall), -4 * count when it left
  // them (cdecl).
  std::int32_t stack_delta = 0;
  std::uint32_t integer = 0;  // an int or pointer result
  double real = 0.0;          // a double result, from the x87 stack
};

// Pushes count argument words (the first one lowest, as C pushes them),
// calls function, and restores the stack pointer from before the pushes.
measured_result call_measured(void* function, const std::uint32_t* words, int count,
                              bool returns_double) noexcept;

}  // namespace systemepc::tracer
