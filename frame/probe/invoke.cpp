/*
 * Calls an entry point at a given address in one of two ways, after checking the argument count.
 * Where measured calls are available, the arguments are flattened into 32-bit words and the raw
 * result is turned back into a value by the signature's result kind. Elsewhere the signature picks
 * a compile-time shape, and the arguments are unpacked into a typed call.
 */
#include "invoke.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "entry_points/visit.h"
#include "measured_call.h"

namespace systemepc::probe {

namespace {

// The argument words as C pushes them on 32-bit x86: first word lowest.
std::vector<std::uint32_t> argument_words(std::span<const value> arguments) {
  std::vector<std::uint32_t> words;
  for (const value& v : arguments) {
    if (const auto* i = std::get_if<int>(&v)) {
      words.push_back(static_cast<std::uint32_t>(*i));
    } else if (const auto* d = std::get_if<double>(&v)) {
      // A double takes two words in memory order, low half first: (1, 2.0) becomes 1, 0,
      // 0x40000000, which is 12 bytes.
      std::uint32_t two[2];
      std::memcpy(two, d, sizeof two);
      words.insert(words.end(), {two[0], two[1]});
    } else {
      words.push_back(
          static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(std::get<const char*>(v))));
    }
  }
  return words;
}

value measured_invoke(void* address, const entry_points::entry_point& entry,
                      std::span<const value> arguments, int* stack_delta) {
  const std::vector<std::uint32_t> words = argument_words(arguments);
  const entry_points::kind result = entry_points::result_kind(entry.signature);
  // On 32-bit x86 a floating-point result returns in an x87 register, not eax, so the thunk needs
  // the kind beforehand.
  const measured_call call =
      call_measured(address, words.data(), static_cast<int>(words.size() * 4),
                    result == entry_points::kind::real);
  if (stack_delta != nullptr) *stack_delta = call.stack_delta;
  switch (result) {
    case entry_points::kind::integer:
      return static_cast<int>(call.integer);
    case entry_points::kind::real:
      return call.real;
    case entry_points::kind::text:
      break;
  }
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(call.integer));
}

}  // namespace

value invoke(void* address, const entry_points::entry_point& entry,
             std::span<const value> arguments, int* stack_delta) {
  // The typed call below indexes the span without bounds checks, so a short list must stop here.
  if (static_cast<int>(arguments.size()) != entry_points::parameters(entry.signature).count) {
    throw std::logic_error("wrong argument count for " + std::string(entry.name));
  }
  if (measured_calls_available()) return measured_invoke(address, entry, arguments, stack_delta);
  // Nothing is measured on this path, so callers always see 0.
  if (stack_delta != nullptr) *stack_delta = 0;
  return entry_points::visit(entry.signature, [&](auto shape) -> value {
    using S = decltype(shape);
    // Pairs argument i with the shape's i-th type; std::get throws if the value holds another
    // kind.
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
      return entry_points::call<S>(
          address, entry.family,
          std::get<std::tuple_element_t<i, typename S::arguments>>(arguments[i])...);
    }
    (std::make_index_sequence<S::arity>{});
  });
}

}  // namespace systemepc::probe
