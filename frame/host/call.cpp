/*
 * Checks argument values against an entry point's signature, then calls it in one of two ways:
 * through a pointer of its exact type, or as raw argument words through a thunk that measures the
 * stack. Either way the check comes before the call, so a mismatch throws without entering the
 * driver.
 */
#include "host/call.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "measured_call/measured_call.h"

namespace systemepc::host {

void check_arguments(const entry_points::entry_point& e, std::span<const value> arguments) {
  const entry_points::parameter_list p = entry_points::parameters(e.signature);
  // The count is settled first, so the loop reads a kind only for a parameter that exists.
  bool fits = static_cast<int>(arguments.size()) == p.count;
  for (std::size_t i = 0; fits && i < arguments.size(); ++i)
    fits = kind_of(arguments[i]) == p.kinds[i];
  if (!fits) throw std::invalid_argument("wrong arguments for " + std::string(e.name));
}

value call(const entry_points::entry_point& e, void* address, std::span<const value> arguments) {
  return with_typed_arguments(e, arguments, [&](auto shape, auto... a) -> value {
    return entry_points::call<decltype(shape)>(address, e.family, a...);
  });
}

measured_result call_measured(const entry_points::entry_point& e, void* address,
                              std::span<const value> arguments) {
  if (!measured_calls_available()) return {call(e, address, arguments), 0};
  check_arguments(e, arguments);
  argument_words w;
  // Each value is pushed as the type it holds, in argument order.
  for (const value& v : arguments) std::visit([&w](auto x) { w.push(x); }, v);
  const entry_points::kind result = entry_points::result_kind(e.signature);
  const measured_call m =
      call_measured_words(address, w.words, w.bytes(), result == entry_points::kind::real);
  switch (result) {
    case entry_points::kind::integer:
      return {static_cast<int>(m.integer), m.stack_delta};
    case entry_points::kind::real:
      return {m.real, m.stack_delta};
    case entry_points::kind::text:
      break;
  }
  // A text comes back as an address in the integer result, brought to pointer width before the
  // cast.
  return {reinterpret_cast<const char*>(static_cast<std::uintptr_t>(m.integer)), m.stack_delta};
}

}  // namespace systemepc::host
