// One choice of arguments for every signature, for the hosts that walk all
// entry points (stress, memcheck, hostile values, the boundary's tests):
// each entry point takes the ones its signature names, its first argument
// from the first_ fields and its second from the second_; and one call of a
// bound entry point with them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <variant>

#include "entry_points/table.h"
#include "host/driver.h"
#include "host/value.h"

namespace systemepc::testing {

struct argument_choice {
  int first_int = 0;
  int second_int = 0;
  double first_double = 0.0;
  double second_double = 0.0;
  const char* first_text = nullptr;
  const char* second_text = nullptr;
};

// The arguments of one call, at most two.
struct argument_list {
  std::array<host::value, 2> values{};
  std::size_t count = 0;

  operator std::span<const host::value>() const { return {values.data(), count}; }
};

inline argument_list arguments_for(const entry_points::entry_point& e, const argument_choice& a) {
  const entry_points::parameter_list p = entry_points::parameters(e.signature);
  argument_list list;
  for (int i = 0; i < p.count; ++i) {
    const bool first = i == 0;
    host::value& v = list.values[list.count++];
    switch (p.kinds[static_cast<std::size_t>(i)]) {
      case entry_points::kind::integer:
        v = first ? a.first_int : a.second_int;
        break;
      case entry_points::kind::real:
        v = first ? a.first_double : a.second_double;
        break;
      case entry_points::kind::text:
        v = first ? a.first_text : a.second_text;
        break;
    }
  }
  return list;
}

// One call of a bound entry point with the arguments chosen for its
// signature.
inline host::value call_with(const host::bound_entry_point& e, const argument_choice& a) {
  return host::call(e, arguments_for(*e.entry, a));
}

// The text a call answered; null for a number, as for a null text.
inline const char* answered_text(const host::value& result) {
  const auto* text = std::get_if<const char*>(&result);
  return text != nullptr ? *text : nullptr;
}

inline bool returns_text(const entry_points::entry_point& e) {
  return entry_points::result_kind(e.signature) == entry_points::kind::text;
}

}  // namespace systemepc::testing
