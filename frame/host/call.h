// Calling an entry point through a pointer of its exact type: the signature
// from the entry-point table, the convention from its family
// (entry_points/visit.h), the arguments as values of the kinds it takes.
#pragma once

#include <cstddef>
#include <span>
#include <tuple>
#include <utility>
#include <variant>

#include "entry_points/visit.h"
#include "host/value.h"

namespace systemepc::host {

// Throws std::invalid_argument unless the arguments are what the signature
// takes: as many, each of its kind.
void check_arguments(const entry_points::entry_point& e, std::span<const value> arguments);

// Calls f(shape, a...) with the shape of the entry point's signature
// (entry_points::shape: its result, its pointer types) and the arguments as
// the exact types it names. f answers the same type for every shape.
template <class F>
decltype(auto) with_typed_arguments(const entry_points::entry_point& e,
                                    std::span<const value> arguments, F&& f) {
  check_arguments(e, arguments);
  return entry_points::visit(e.signature, [&](auto shape) -> decltype(auto) {
    using S = decltype(shape);
    return [&]<std::size_t... i>(std::index_sequence<i...>)->decltype(auto) {
      return f(shape, std::get<std::tuple_element_t<i, typename S::arguments>>(arguments[i])...);
    }
    (std::make_index_sequence<S::arity>{});
  });
}

// One call of the entry point at address with its exact type and its
// family's convention.
value call(const entry_points::entry_point& e, void* address, std::span<const value> arguments);

struct measured_result {
  value result;
  // How the call left the stack: 0 when the callee removed its arguments
  // (stdcall), minus the argument bytes when it left them (cdecl).
  int stack_delta = 0;
};

// Where the families' conventions differ (32-bit x86 Windows, see
// measured_call/measured_call.h), the call goes through a thunk that puts
// the stack back whatever the driver does and measures how the call left
// it, so that a driver with a wrong convention cannot take the host down.
// Elsewhere it is the plain call, with a stack delta of 0.
measured_result call_measured(const entry_points::entry_point& e, void* address,
                              std::span<const value> arguments);

}  // namespace systemepc::host
