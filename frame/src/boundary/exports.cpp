// The entry points. Each one is made from its line in the entry-point list:
// it converts its arguments, calls one core operation and converts the
// result, as its reach says (entry_points/reach.h). Everything is chosen at
// compile time: each export is the few instructions of its own conversions.
// Nothing here throws (the library is built without exceptions), so only
// the documented result crosses.
#include <type_traits>

#include "core/core.h"
#include "boundary/argument_text.h"
#include "boundary/library.h"
#include "boundary/serialized.h"
#include "entry_points/conventions.h"
#include "entry_points/reach.h"
#include "entry_points/table.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

namespace systemepc::boundary {

namespace {

// Inline in every entry point, as all below (with the result buffer's copy):
// a call would cost more than a name's copy.
[[gnu::always_inline]] inline const char* text_result(std::string_view text) noexcept {
  return result_string().store(text);
}

const char* real_result(double value) noexcept {
  return result_string().store_real(textnum::narrow(value));
}

const char* integer_result(std::int32_t value) noexcept {
  return result_string().store_integer(value);
}

// The core operation of a reach, called with the channel and value as it
// receives them.
template <entry_points::operation op, class... A>
[[gnu::always_inline]] inline auto core_call(A... a) noexcept {
  using entry_points::operation;
  if constexpr (op == operation::ea)
    return core::ea(a...);
  else if constexpr (op == operation::ead)
    return core::ead(a...);
  else if constexpr (op == operation::eb)
    return core::eb(a...);
  else if constexpr (op == operation::sa)
    return core::sa(a...);
  else if constexpr (op == operation::sad)
    return core::sad(a...);
  else if constexpr (op == operation::sb)
    return core::sb(a...);
  else if constexpr (op == operation::rsa)
    return core::rsa(a...);
  else if constexpr (op == operation::rsad)
    return core::rsad(a...);
  else if constexpr (op == operation::rsb)
    return core::rsb(a...);
  else if constexpr (op == operation::nea)
    return core::nea(a...);
  else if constexpr (op == operation::nead)
    return core::nead(a...);
  else if constexpr (op == operation::neb)
    return core::neb(a...);
  else if constexpr (op == operation::nsa)
    return core::nsa(a...);
  else if constexpr (op == operation::nsad)
    return core::nsad(a...);
  else if constexpr (op == operation::nsb)
    return core::nsb(a...);
  else if constexpr (op == operation::titre)
    return core::titre(a...);
  else if constexpr (op == operation::ctitre)
    return core::ctitre(a...);
  else if constexpr (op == operation::detail)
    return core::detail(a...);
  else if constexpr (op == operation::cdetail)
    return core::cdetail(a...);
  else
    return core::calibration(a...);
}

// An argument as its operation receives it: numbers by their rounding, texts
// from the call's copy.
template <entry_points::rounding r, class T>
[[gnu::always_inline]] inline auto received(T argument) noexcept {
  using entry_points::rounding;
  if constexpr (r == rounding::channel)
    return textnum::round_channel(argument);
  else
    return argument;
}
template <entry_points::rounding r>
[[gnu::always_inline]] inline auto received(const argument_text& copy) noexcept {
  using entry_points::rounding;
  if constexpr (r == rounding::text_real_channel)
    return textnum::read_real_channel(copy.text());
  else if constexpr (r == rounding::text_integer)
    return textnum::read_integer32(copy.text());
  else if constexpr (r == rounding::text_real)
    return textnum::read_real(copy.text());
  else
    return copy.text();
}

// The core's answer as the entry point returns it: a number as its type
// says, a text through the result string, a number of a text form written
// as its reach says.
template <class Result, entry_points::written w, class Answer>
[[gnu::always_inline]] inline Result returned(Answer answer) noexcept {
  if constexpr (std::is_same_v<Result, const char*>) {
    if constexpr (std::is_same_v<Answer, std::string_view>)
      return text_result(answer);
    else if constexpr (w == entry_points::written::integer)
      return integer_result(answer);
    else
      return real_result(answer);
  } else {
    return static_cast<Result>(answer);
  }
}

// One entry point: its arguments as its reach says, its one core operation,
// its answer. A text form takes its copies of the texts before anything
// else runs, so that a result string may come back as an argument; they are
// given up when the call returns.
template <class Result, entry_points::reach r, class... A>
[[gnu::always_inline]] inline Result enter(A... arguments) noexcept {
  if constexpr ((std::is_same_v<A, const char*> || ...)) {
    const argument_text copies[] = {argument_text(arguments)...};
    if constexpr (sizeof...(A) == 1) {
      return returned<Result, r.result>(core_call<r.operation>(received<r.channel>(copies[0])));
    } else {
      return returned<Result, r.result>(
          core_call<r.operation>(received<r.channel>(copies[0]), received<r.value>(copies[1])));
    }
  } else if constexpr (sizeof...(A) == 0) {
    return returned<Result, r.result>(core_call<r.operation>());
  } else if constexpr (sizeof...(A) == 1) {
    return returned<Result, r.result>(core_call<r.operation>(received<r.channel>(arguments...)));
  } else {
    return [](auto channel, auto value) {
      return returned<Result, r.result>(
          core_call<r.operation>(received<r.channel>(channel), received<r.value>(value)));
    }(arguments...);
  }
}

}  // namespace

}  // namespace systemepc::boundary

// Every entry point of the list, with the convention of its family. The
// public header declares each one; a definition whose type differs from its
// declaration does not compile, and one without a declaration is refused by
// -Wmissing-declarations.
#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                       \
  extern "C" SYSTEMEPC_API SYSTEMEPC_RESULT_##signature_ SYSTEMEPC_CONVENTION_##family_ name_ \
      SYSTEMEPC_PARAMETERS_##signature_ noexcept {                                            \
    SYSTEMEPC_SERIALIZED_CALL                                                                 \
    return systemepc::boundary::enter<SYSTEMEPC_RESULT_##signature_,                          \
                                      systemepc::entry_points::reach_of(                      \
                                          systemepc::entry_points::family::family_, #stem_,   \
                                          systemepc::entry_points::form::form_)>              \
        SYSTEMEPC_ARGUMENTS_##signature_;                                                     \
  }                                                                                           \
  static_assert(std::is_same_v<decltype(&name_), SYSTEMEPC_POINTER_TYPE(family_, signature_)>);
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
