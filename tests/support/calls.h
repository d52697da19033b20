// Calling any bound entry point with arguments of every kind, through a
// pointer of its exact type: shared by the hosts that walk all entry points
// (stress, memcheck, hostile values, benchmarks).
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "entry_points/visit.h"
#include "loaded_library.h"

namespace systemepc::testing {

// One set of arguments; each entry point takes the ones its signature names:
// its first argument from the first_ fields, its second from the second_.
struct arguments {
  int first_int = 0;
  int second_int = 0;
  double first_double = 0.0;
  double second_double = 0.0;
  const char* first_text = nullptr;
  const char* second_text = nullptr;
};

// What came back: a text (a result string) or a number (an int widened).
struct result {
  const char* text = nullptr;
  double number = 0.0;
};

template <class T>
T argument_at(const arguments& a, std::size_t position) {
  if constexpr (std::is_same_v<T, int>) {
    return position == 0 ? a.first_int : a.second_int;
  } else if constexpr (std::is_same_v<T, double>) {
    return position == 0 ? a.first_double : a.second_double;
  } else {
    return position == 0 ? a.first_text : a.second_text;
  }
}

inline result call(const bound_entry_point& e, const arguments& a) {
  return entry_points::visit(e.description->signature, [&](auto shape) {
    using S = decltype(shape);
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
      const auto r = entry_points::call<S>(
          e.address, e.description->family,
          argument_at<std::tuple_element_t<i, typename S::arguments>>(a, i)...);
      if constexpr (std::is_same_v<decltype(r), const char* const>) {
        return result{r, 0.0};
      } else {
        return result{nullptr, static_cast<double>(r)};
      }
    }
    (std::make_index_sequence<S::arity>{});
  });
}

inline bool returns_text(const entry_points::entry_point& e) {
  return entry_points::result_kind(e.signature) == entry_points::kind::text;
}

}  // namespace systemepc::testing
