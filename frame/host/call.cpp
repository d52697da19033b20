/*
 * Calls an entry point with arguments held as variants, either through its exact function type or
 * as raw 32-bit words through a thunk that reports how the stack was left. Both paths check the
 * arguments against the signature first, and the measured path becomes the plain one where
 * measured_calls_available() says no. No state is kept between calls.
 */
#include "host/call.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "measured_call/measured_call.h"

namespace systemepc::host {

namespace {

// At most two arguments of two words each.
struct argument_words {
  std::array<std::uint32_t, 4> words{};
  int count = 0;
};

// The argument words as C pushes them on 32-bit x86: first word lowest.
argument_words words_of(std::span<const value> arguments) {
  argument_words w;
  for (const value& v : arguments) {
    if (const auto* i = std::get_if<int>(&v)) {
      w.words[static_cast<std::size_t>(w.count++)] = static_cast<std::uint32_t>(*i);
    } else if (const auto* d = std::get_if<double>(&v)) {
      // A double takes two words in memory order, on x86 the low half first: the arguments 3 and
      // 1.0 become 3, 0x00000000, 0x3FF00000, so count is 3 and 12 bytes are passed.
      std::uint32_t two[2];
      std::memcpy(two, d, sizeof two);
      w.words[static_cast<std::size_t>(w.count++)] = two[0];
      w.words[static_cast<std::size_t>(w.count++)] = two[1];
    } else {
      w.words[static_cast<std::size_t>(w.count++)] =
          static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(std::get<const char*>(v)));
    }
  }
  return w;
}

}  // namespace

void check_arguments(const entry_points::entry_point& e, std::span<const value> arguments) {
  const entry_points::parameter_list p = entry_points::parameters(e.signature);
  // A wrong count keeps the loop from starting, so p.kinds is not read past the kinds the
  // signature has.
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
  // words_of checks nothing itself: without this, surplus arguments would run past its four words.
  check_arguments(e, arguments);
  const argument_words w = words_of(arguments);
  const entry_points::kind result = entry_points::result_kind(e.signature);
  // On 32-bit x86 a double comes back in an x87 register, an int or a pointer in EAX, hence the
  // flag.
  const measured_call m =
      call_measured_words(address, w.words.data(), w.count * 4, result == entry_points::kind::real);
  switch (result) {
    case entry_points::kind::integer:
      return {static_cast<int>(m.integer), m.stack_delta};
    case entry_points::kind::real:
      return {m.real, m.stack_delta};
    case entry_points::kind::text:
      break;
  }
  return {reinterpret_cast<const char*>(static_cast<std::uintptr_t>(m.integer)), m.stack_delta};
}

}  // namespace systemepc::host
