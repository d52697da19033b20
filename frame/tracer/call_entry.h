// A call of one of the driver's entry points with the arguments the host
// passed: through a pointer of the entry point's exact type, or, where the
// families' conventions differ, as a measured call: the host library's
// thunk (measured_call/measured_call.h), linked on its own as library code.
#pragma once

#include <cstdint>
#include <type_traits>

#include "entry_points/table.h"
#include "entry_points/visit.h"
#include "measured_call/measured_call.h"

namespace systemepc::tracer {

// How a correct entry point of this family leaves the stack after a
// measured call: stdcall removes its arguments, cdecl leaves them.
constexpr int expected_stack_delta(entry_points::family f, entry_points::signature s) {
  return f == entry_points::family::c ? -entry_points::argument_bytes(s) : 0;
}

// Calls the entry point at address, of pointer type Pointer. stack_delta
// receives how a measured call left the stack, or the expected value where
// nothing is measured.
template <class Pointer, class R, class... A>
R call_entry(void* address, int expected_delta, int& stack_delta, A... arguments) noexcept {
  if (!host::measured_calls_available()) {
    stack_delta = expected_delta;
    return entry_points::call_through<Pointer>(address, arguments...);
  }
  host::argument_words w;
  (w.push(arguments), ...);
  const host::measured_call m =
      host::call_measured_words(address, w.words, w.bytes(), std::is_same_v<R, double>);
  stack_delta = m.stack_delta;
  if constexpr (std::is_same_v<R, double>) {
    return m.real;
  } else if constexpr (std::is_same_v<R, int>) {
    return static_cast<int>(m.integer);
  } else {
    return reinterpret_cast<R>(static_cast<std::uintptr_t>(m.integer));
  }
}

}  // namespace systemepc::tracer
