// For hosts that call entry points found by name: the exact C types of each
// signature, so that every call goes through a pointer of the type the public
// header declares (on 32-bit Windows the family's convention is part of it).
//
//   entry_points::visit(e.signature, [&](auto shape) {
//     using S = decltype(shape);        // S::result, S::arguments
//     return entry_points::call<S>(address, e.family, 7);
//   });
#pragma once

#include <tuple>

#include "entry_points/table.h"
#include "systemepc.h"

namespace systemepc::entry_points {

template <class R, class... A>
struct shape {
  using result = R;
  using arguments = std::tuple<A...>;
  static constexpr std::size_t arity = sizeof...(A);
  using std_pointer = R(SYSTEMEPC_STD*)(A...);
  using c_pointer = R(SYSTEMEPC_C*)(A...);
};

// Calls v with the shape of the signature.
template <class Visitor>
decltype(auto) visit(signature s, Visitor&& v) {
  using text = const char*;
  switch (s) {
    case signature::int_int:
      return v(shape<int, int>{});
    case signature::int_int_int:
      return v(shape<int, int, int>{});
    case signature::double_int:
      return v(shape<double, int>{});
    case signature::double_int_double:
      return v(shape<double, int, double>{});
    case signature::double_double:
      return v(shape<double, double>{});
    case signature::double_double_double:
      return v(shape<double, double, double>{});
    case signature::text_void:
      return v(shape<text>{});
    case signature::text_int:
      return v(shape<text, int>{});
    case signature::text_double:
      return v(shape<text, double>{});
    case signature::text_text:
      return v(shape<text, text>{});
    case signature::text_text_text:
      break;
  }
  return v(shape<text, text, text>{});
}

// One call through a pointer of exactly this type. Kept out of line: GCC
// (12, -O3, 32-bit x86) merges two inlined calls that differ only in their
// convention, and would then call a cdecl entry point as stdcall.
template <class Pointer, class... A>
[[gnu::noinline]] auto call_through(void* address, A... arguments) {
  return reinterpret_cast<Pointer>(address)(arguments...);
}

// Calls the entry point at address, of this shape, with the convention of
// its family.
template <class Shape, class... A>
typename Shape::result call(void* address, family f, A... arguments) {
  if (f == family::c) return call_through<typename Shape::c_pointer>(address, arguments...);
  return call_through<typename Shape::std_pointer>(address, arguments...);
}

}  // namespace systemepc::entry_points
