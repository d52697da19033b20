// What an entry point's arguments reach: the one core operation it calls,
// and how each argument becomes the channel or value that operation
// receives. Worked out from the entry point's stem, family and form; the
// boundary's exports are made from it, and the tracer, the probe's replay
// and its conformance check read their channels by it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "entry_points/table.h"

namespace systemepc::entry_points {

// The core operations (core/core.h), in its order.
// clang-format off
enum class operation {
  ea, ead, eb,                     // inputs
  sa, sad, sb,                     // outputs, the binary-output set
  rsa, rsad, rsb,                  // read-backs
  nea, nead, neb, nsa, nsad, nsb,  // name lists
  titre, ctitre, detail, cdetail,  // identification
  calibration,
};
// clang-format on

constexpr std::string_view name(operation op) {
  constexpr std::string_view names[] = {
      "ea",   "ead", "eb",  "sa",   "sad", "sb",    "rsa",    "rsad",   "rsb",     "nea",
      "nead", "neb", "nsa", "nsad", "nsb", "titre", "ctitre", "detail", "cdetail", "calibration"};
  return names[static_cast<std::size_t>(op)];
}

// How an argument becomes what the operation receives.
enum class rounding {
  none,               // no such argument
  as_given,           // an int channel or value, a double value: passed on as it is
  channel,            // a double to a channel number: textnum::round_channel (narrowed to
                      // single precision, halves away from zero)
  text_real_channel,  // a text read as a real, to the nearest channel, ties to even
                      // (textnum::read_real_channel)
  text_integer,       // a text read as an integer, its low 32 bits (textnum::read_integer32)
  text_real,          // a text read as a real, narrowed to single precision (textnum::read_real)
  text,               // a text passed on as the call's own copy (calibration's request)
};

// How a text form writes a number answer: a real with ten decimals (also
// eb's int), or sb's int in decimal; texts are passed on as they are.
enum class written { as_is, real, integer };

struct reach {
  entry_points::operation operation = entry_points::operation::calibration;
  rounding channel = rounding::none;  // the first argument
  rounding value = rounding::none;    // the second argument
  written result = written::as_is;
};

constexpr reach reach_of(family f, std::string_view stem, form fo) {
  // Analog channels: as given in the int and real forms, by the channel
  // rounding in the double forms, as a real in the text forms; binary ones
  // the same but as an integer in the text forms.
  const bool analog = stem.ends_with('a');
  const rounding channel = fo == form::integer || fo == form::real ? rounding::as_given
                           : fo == form::double_                   ? rounding::channel
                           : analog                                ? rounding::text_real_channel
                                                                   : rounding::text_integer;
  // The double and text forms of an analog stem reach its real form.
  const bool integer_form = fo == form::integer;
  // The number answers of the inputs and sa, in a text form.
  const written result = fo != form::text ? written::as_is : written::real;
  if (stem == "ea")
    return {integer_form ? operation::ea : operation::ead, channel, rounding::none, result};
  if (stem == "eb") return {operation::eb, channel, rounding::none, result};
  if (stem == "sa") {
    return {integer_form ? operation::sa : operation::sad, channel,
            fo == form::text ? rounding::text_real : rounding::as_given, result};
  }
  if (stem == "sb") {
    return {operation::sb, channel,
            fo == form::text      ? rounding::text_integer
            : fo == form::double_ ? rounding::channel
                                  : rounding::as_given,
            fo == form::text ? written::integer : written::as_is};
  }
  if (stem == "rsa") return {integer_form ? operation::rsa : operation::rsad, channel};
  if (stem == "rsb") return {operation::rsb, channel};
  if (stem == "nea") return {integer_form ? operation::nea : operation::nead, channel};
  if (stem == "nsa") return {integer_form ? operation::nsa : operation::nsad, channel};
  if (stem == "neb") return {operation::neb, channel};
  if (stem == "nsb") return {operation::nsb, channel};
  // ctitre and cdetail answer texts of their own.
  if (stem == "titre")
    return {f == family::c ? operation::ctitre : operation::titre, rounding::none};
  if (stem == "detail")
    return {f == family::c ? operation::cdetail : operation::detail, rounding::none};
  return {operation::calibration, rounding::text};
}

constexpr reach reach_of(const entry_point& e) { return reach_of(e.family, e.stem, e.form); }

// Every entry point's reach, by its index in the list.
inline constexpr auto reaches = [] {
  std::array<reach, count> all{};
  for (std::size_t i = 0; i < count; ++i) all[i] = reach_of(entry_points::all[i]);
  return all;
}();

// Whether the first argument is a channel: all but titre, detail and calibration.
constexpr bool takes_channel(const reach& r) {
  return r.channel != rounding::none && r.channel != rounding::text;
}

constexpr bool is_input(operation op) {
  return op == operation::ea || op == operation::ead || op == operation::eb;
}
constexpr bool is_output(operation op) {
  return op == operation::sa || op == operation::sad || op == operation::sb;
}

// The name list naming the channels an operation reads or sets; none for
// the name lists themselves, the identification and calibration.
constexpr std::optional<operation> name_list_of(operation op) {
  switch (op) {
    case operation::ea:
      return operation::nea;
    case operation::ead:
      return operation::nead;
    case operation::eb:
      return operation::neb;
    case operation::sa:
    case operation::rsa:
      return operation::nsa;
    case operation::sad:
    case operation::rsad:
      return operation::nsad;
    case operation::sb:
    case operation::rsb:
      return operation::nsb;
    default:
      return std::nullopt;
  }
}

// The entry point that is the operation itself, with nothing rounded: its
// unprefixed integer or real form (sb has none: its std name; ctitre and
// cdetail are the c family's).
constexpr const entry_point* entry_of(operation op) {
  for (const family f : {family::plain, family::std_, family::c}) {
    for (const entry_point& e : all) {
      const reach r = reach_of(e);
      if (e.family == f && r.operation == op &&
          (r.channel == rounding::as_given || r.channel == rounding::none ||
           r.channel == rounding::text) &&
          (r.value == rounding::as_given || r.value == rounding::none))
        return &e;
    }
  }
  return nullptr;
}

}  // namespace systemepc::entry_points
