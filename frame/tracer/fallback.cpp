/*
 * Answers a call as a driver without channels would, in three steps settled at compile time: the
 * arguments are rounded as reach_of tells for the stem and form, the null core's operation is
 * called with them, and its answer is converted to the result type. The methods at the end only
 * name a stem, a form and a result type; the answer overloads, one for each number of arguments,
 * do the rest. Every text result is put in one static buffer, so a returned text holds only until
 * the next one is made.
 */
#include "tracer/fallback.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/null_core.h"
#include "entry_points/reach.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

namespace systemepc::tracer::fallback {

namespace {

using entry_points::family;
using entry_points::form;
using entry_points::operation;
using entry_points::rounding;

// The one result string of the texts made here: a real or an integer
// written, or a text of the null core (all empty).
char result[textnum::real_text_max + 1];

// Turns the operation, a value known at compile time, into a call of the null core's function for
// it. The return type is that function's own, and returned() converts it later.
template <operation op, class... A>
auto null_call(A... a) noexcept {
  namespace null = core::null;
  // The conditions depend on op, so only the chosen branch is instantiated; the others may take
  // another number of arguments or return another type. An operation not named here falls to the
  // last branch, calibration, so a new one needs its own branch.
  if constexpr (op == operation::ea)
    return null::ea(a...);
  else if constexpr (op == operation::ead)
    return null::ead(a...);
  else if constexpr (op == operation::eb)
    return null::eb(a...);
  else if constexpr (op == operation::sa)
    return null::sa(a...);
  else if constexpr (op == operation::sad)
    return null::sad(a...);
  else if constexpr (op == operation::sb)
    return null::sb(a...);
  else if constexpr (op == operation::rsa)
    return null::rsa(a...);
  else if constexpr (op == operation::rsad)
    return null::rsad(a...);
  else if constexpr (op == operation::rsb)
    return null::rsb(a...);
  else if constexpr (op == operation::nea)
    return null::nea(a...);
  else if constexpr (op == operation::nead)
    return null::nead(a...);
  else if constexpr (op == operation::neb)
    return null::neb(a...);
  else if constexpr (op == operation::nsa)
    return null::nsa(a...);
  else if constexpr (op == operation::nsad)
    return null::nsad(a...);
  else if constexpr (op == operation::nsb)
    return null::nsb(a...);
  else if constexpr (op == operation::titre)
    return null::titre(a...);
  else if constexpr (op == operation::ctitre)
    return null::ctitre(a...);
  else if constexpr (op == operation::detail)
    return null::detail(a...);
  else if constexpr (op == operation::cdetail)
    return null::cdetail(a...);
  else
    return null::calibration(a...);
}

// An argument as the operation receives it (the frame's roundings).
template <rounding r, class T>
auto received(T argument) noexcept {
  // The roundings not named here leave the argument as it came, text pointers included.
  if constexpr (r == rounding::channel)
    return textnum::round_channel(argument);
  else if constexpr (r == rounding::text_real_channel)
    return textnum::read_real_channel(argument);
  else if constexpr (r == rounding::text_integer)
    return textnum::read_integer32(argument);
  else if constexpr (r == rounding::text_real)
    return textnum::read_real(argument);
  else
    return argument;
}

// The answer as the frame's entry point returns it.
template <class Result, entry_points::written w, class Answer>
Result returned(Answer answer) noexcept {
  if constexpr (std::is_same_v<Result, const char*>) {
    // A string_view need not end in a zero byte, so its bytes are copied and the terminator is
    // added here.
    if constexpr (std::is_same_v<Answer, std::string_view>) {
      // Keeps one byte for the terminator: a text as long as the buffer or longer is cut to its
      // size less one. An empty text gives n = 0 and the result "".
      const std::size_t n = answer.size() < sizeof result ? answer.size() : sizeof result - 1;
      std::memcpy(result, answer.data(), n);
      result[n] = '\0';
    } else if constexpr (w == entry_points::written::integer) {
      textnum::write_integer(answer, result);
    } else {
      textnum::write_real(textnum::narrow(answer), result);
    }
    // The caller gets the static buffer itself and must not free it.
    return result;
  } else {
    return static_cast<Result>(answer);
  }
}

// What the frame's entry point of this stem and form answers over the null
// core. The families answer alike: the null core's c titles are empty too.
template <class Result, const char* stem, form fo>
Result answer() noexcept {
  // constexpr is needed: r's members serve as template arguments below.
  constexpr entry_points::reach r = entry_points::reach_of(family::plain, stem, fo);
  return returned<Result, r.result>(null_call<r.operation>());
}
template <class Result, const char* stem, form fo, class C>
Result answer(C channel) noexcept {
  constexpr entry_points::reach r = entry_points::reach_of(family::plain, stem, fo);
  return returned<Result, r.result>(null_call<r.operation>(received<r.channel>(channel)));
}
template <class Result, const char* stem, form fo, class C, class V>
Result answer(C channel, V value) noexcept {
  constexpr entry_points::reach r = entry_points::reach_of(family::plain, stem, fo);
  // Channel and value each have their own rounding, so one call may read its two arguments
  // differently.
  return returned<Result, r.result>(
      null_call<r.operation>(received<r.channel>(channel), received<r.value>(value)));
}

// A string literal cannot be a template argument, but a named array of static storage can. The
// trailing underscore keeps these names apart from the structs ea, eb and the rest.
constexpr char ea_[] = "ea", eb_[] = "eb", sa_[] = "sa", sb_[] = "sb", rsa_[] = "rsa",
               rsb_[] = "rsb", nea_[] = "nea", titre_[] = "titre", detail_[] = "detail",
               calibration_[] = "calibration";

}  // namespace

// Stops the build if the null core's inputs, tried on channel 0, no longer give the
// undefined-channel values.
static_assert(core::null::ea(0) == core::undefined_analog &&
              core::null::ead(0) == core::undefined_real && core::null::eb(0) == 0);

// The form is passed besides the result type because the types alone do not tell the conversion:
// integer and real take the same int channel, and real and double_ both return a double.
int ea::integer(int c) noexcept { return answer<int, ea_, form::integer>(c); }
double ea::real(int c) noexcept { return answer<double, ea_, form::real>(c); }
double ea::double_(double c) noexcept { return answer<double, ea_, form::double_>(c); }
const char* ea::text(const char* c) noexcept { return answer<const char*, ea_, form::text>(c); }

int eb::integer(int c) noexcept { return answer<int, eb_, form::integer>(c); }
double eb::double_(double c) noexcept { return answer<double, eb_, form::double_>(c); }
const char* eb::text(const char* c) noexcept { return answer<const char*, eb_, form::text>(c); }

// The value goes through received() too, so the answer follows from the rounded value, not from
// the one the host passed.
int sa::integer(int c, int v) noexcept { return answer<int, sa_, form::integer>(c, v); }
double sa::real(int c, double v) noexcept { return answer<double, sa_, form::real>(c, v); }
double sa::double_(double c, double v) noexcept { return answer<double, sa_, form::double_>(c, v); }
const char* sa::text(const char* c, const char* v) noexcept {
  return answer<const char*, sa_, form::text>(c, v);
}

int sb::integer(int c, int v) noexcept { return answer<int, sb_, form::integer>(c, v); }
double sb::double_(double c, double v) noexcept { return answer<double, sb_, form::double_>(c, v); }
const char* sb::text(const char* c, const char* v) noexcept {
  return answer<const char*, sb_, form::text>(c, v);
}

int rsa::integer(int c) noexcept { return answer<int, rsa_, form::integer>(c); }
double rsa::real(int c) noexcept { return answer<double, rsa_, form::real>(c); }
double rsa::double_(double c) noexcept { return answer<double, rsa_, form::double_>(c); }

int rsb::integer(int c) noexcept { return answer<int, rsb_, form::integer>(c); }
double rsb::double_(double c) noexcept { return answer<double, rsb_, form::double_>(c); }

// Every name list of the null core is empty: nea's stands for all.
const char* names::integer(int c) noexcept { return answer<const char*, nea_, form::integer>(c); }
const char* names::real(int c) noexcept { return answer<const char*, nea_, form::real>(c); }
const char* names::double_(double c) noexcept {
  return answer<const char*, nea_, form::double_>(c);
}
const char* names::text(const char* c) noexcept { return answer<const char*, nea_, form::text>(c); }

const char* titre::sole() noexcept { return answer<const char*, titre_, form::sole>(); }
const char* detail::sole() noexcept { return answer<const char*, detail_, form::sole>(); }
// The text stands in the channel's place in the one-argument overload, so r.channel decides how it
// is read.
const char* calibration::sole(const char* text) noexcept {
  return answer<const char*, calibration_, form::sole>(text);
}

}  // namespace systemepc::tracer::fallback
