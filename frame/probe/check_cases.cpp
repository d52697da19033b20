/*
 * Supplies the calls a conformance pass makes on a driver, without making any itself. Some
 * functions lead from an entry point to a related one, its core operation or its twin. Others turn
 * an entry point's signature and stem into argument lists, and give an empty list where they have
 * no cases for the signature. The rest return fixed tables whose rows name a stem and its
 * arguments, in one table beside the core arguments they must match. A value holds an int, a
 * double or a text, and its kind has to fit the signature called.
 */
#include "check_cases.h"

#include "text.h"
#include "entry_points/reach.h"
#include "textnum/rounding.h"

namespace systemepc::probe::check_cases {

using entry_points::entry_point;
using entry_points::family;
using entry_points::form;
using entry_points::signature;

namespace {

// Channel texts, with the channel each reads: as a real rounded to the
// nearest, ties to even (the analog stems' text forms), and as an integer
// that drops any fraction (the binary stems').
struct channel_text {
  const char* text;
  int analog;
  int binary;
};
// Both readings are kept because they part on some texts: "0.9" is channel 1 to an analog stem and
// 0 to a binary one, while "$1" is 0 as a real and 1 as an integer. Null, "" and "abc" come to
// channel 0 either way, but "NaN" gives int_min as a real and 0 as an integer.
constexpr channel_text channel_texts[] = {
    {"0", 0, 0},   {"1", 1, 1},   {"2", 2, 2},    {"3", 3, 3},     {"4", 4, 4},
    {"0.9", 1, 0}, {"2.5", 2, 2}, {"-0.5", 0, 0}, {"$1", 0, 1},    {"%1", 0, 1},
    {" 1", 1, 1},  {"abc", 0, 0}, {"", 0, 0},     {nullptr, 0, 0}, {"NaN", int_min, 0},
};

bool binary_stem(const entry_point& e) { return e.stem.ends_with('b'); }

}  // namespace

// An empty result means the channel is not certain, or that the call has no arguments; it does not
// make the call invalid.
std::optional<int> channel_of(const arguments& args) {
  if (args.empty()) return std::nullopt;
  if (const auto* i = std::get_if<int>(&args[0])) return *i;
  if (const auto* x = std::get_if<double>(&args[0])) return textnum::round_channel(*x);
  // Only the text alternative is left here, so this get cannot throw.
  const char* t = std::get<const char*>(args[0]);
  if (t == nullptr) return std::nullopt;
  const std::optional<int> n = parse_int(t);
  // The limit is 2^24, up to which single precision holds every integer. Past it 16777217 would
  // become 16777216 when read as a real but stay itself as an integer, so no single channel could
  // be named.
  if (!n || *n < -(1 << 24) || *n > (1 << 24)) return std::nullopt;
  return n;
}

std::string_view name_of(family f, std::string_view stem, form fo) {
  const entry_point* e = entry_points::find(f, stem, fo);
  return e != nullptr ? e->name : std::string_view{};
}

// Takes null, so the result of a find that failed can be passed straight in.
std::string_view core_of(const entry_point* e) {
  if (e == nullptr) return {};
  const entry_point* core = entry_points::entry_of(entry_points::reach_of(*e).operation);
  return core != nullptr ? core->name : std::string_view{};
}

// A signature without a case below gets an empty list, so no call is made for it.
std::vector<arguments> null_test_arguments(const entry_point& e) {
  std::vector<arguments> all;
  switch (e.signature) {
    case signature::text_void:
      // One call that has no arguments, which is not the same as an empty list of calls.
      all.push_back({});
      break;
    case signature::text_int:
      for (int c : {int_min, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 63, 64, int_max}) all.push_back({c});
      break;
    case signature::text_double:
      for (double c : {-1.0, 0.0, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 9.0, -0.5, nan, inf, -inf, 1e10})
        all.push_back({c});
      break;
    case signature::text_text:
      if (e.stem == "calibration") {
        // The cast gives the braced list a single element type; with a bare nullptr that type
        // could not be deduced.
        for (const char* t : {static_cast<const char*>(nullptr), "", "probe"}) all.push_back({t});
        break;
      }
      for (const char* c :
           {static_cast<const char*>(nullptr), "", "0", "1", "2", "3", "4", "5", "9", "-1", "2.5",
            "abc", "NaN", "+Infinity", "$FF", "%1", "2147483648"}) {
        all.push_back({c});
      }
      break;
    case signature::text_text_text:
      // Each of the 5 channels meets each of the 8 values, 40 calls in all. Null is tried as the
      // value, not as the channel.
      for (const char* c : {"0", "1", "2", "-1", "9"}) {
        for (const char* v :
             {static_cast<const char*>(nullptr), "", "0", "1", "-3", "0.1", "abc", "NaN"}) {
          all.push_back({c, v});
        }
      }
      break;
    default:
      break;
  }
  return all;
}

bool enumerated(const entry_point& e) {
  return e.family == family::plain && e.stem.starts_with('n') &&
         (e.form == form::integer || e.form == form::real);
}

const entry_point* twin_of(const entry_point& e) {
  if (e.family == family::plain) return nullptr;
  if (e.family == family::c && (e.stem == "titre" || e.stem == "detail")) return nullptr;
  const entry_point* twin = entry_points::find(family::plain, e.operation());
  if (twin == nullptr) {
    // Without this test a std entry point would be looked up in its own family and compared with
    // itself.
    if (e.family != family::c) return nullptr;  // compared from the c side
    twin = entry_points::find(family::std_, e.operation());
  }
  return twin;
}

std::vector<twin_case> twin_cases(const entry_point& e) {
  // Leaves the channel unset, so it has to be worked out from the arguments.
  const auto plain_cases = [](std::initializer_list<arguments> all) {
    std::vector<twin_case> cases;
    for (const arguments& a : all) cases.push_back({a, std::nullopt});
    return cases;
  };
  switch (e.signature) {
    case signature::int_int:
    case signature::double_int:
    case signature::text_int:
      return plain_cases({{-1}, {0}, {1}, {2}, {3}, {4}, {int_min}, {int_max}});
    case signature::int_int_int:
      return plain_cases({{0, 1}, {1, 5}, {2, -3}, {-1, int_min}, {int_max, 7}});
    case signature::double_int_double:
      // The literal's type picks the kind of value, so the channel is written 1 and the value 1.0;
      // writing {0, 1} would pass two ints where the signature wants an int and a double.
      return plain_cases({{0, 1.0}, {1, 0.1}, {2, 3.5}, {-1, -2.0}, {1, nan}, {1, 0.25}});
    case signature::double_double:
      return plain_cases({{0.0}, {0.5}, {1.0}, {2.5}, {-0.5}, {3.0}, {4.4}, {nan}, {inf}, {1e10}});
    case signature::double_double_double:
      return plain_cases(
          {{0.4, 1.0}, {1.0, 0.1}, {2.0, 3.5}, {1.4, 2.5}, {-1.0, nan}, {0.6, -7.0}});
    case signature::text_void:
      return plain_cases({{}});
    case signature::text_double:
      return plain_cases({{0.0}, {1.0}, {2.0}, {2.5}, {-0.5}, {nan}, {inf}});
    case signature::text_text: {
      if (e.stem == "calibration") return plain_cases({{"probe"}, {""}, {nullptr}});
      // The channel is stated with every text, since the stem decides it: "2.5" goes with 2 for
      // both kinds, but "0.9" goes with 1 for ea and 0 for eb.
      std::vector<twin_case> cases;
      for (const channel_text& t : channel_texts)
        cases.push_back({{t.text}, binary_stem(e) ? t.binary : t.analog});
      return cases;
    }
    case signature::text_text_text:
      // The channels are plain decimals, so none is stated; the odd texts are the values. "1e39"
      // lies beyond the largest finite single, about 3.4e38.
      return plain_cases({{"0", "1"},
                          {"1", "0.1"},
                          {"2", "-3"},
                          {"1", "$FF"},
                          {"-1", "abc"},
                          {"1", nullptr},
                          {"7", "1e39"}});
  }
  return {};
}

// Rows with one number give a channel, rows with two a channel and a value. No expected answer is
// stored, so a new row needs only its inputs.
std::span<const form_case> double_form_cases() {
  // Static, because the returned span only points at the rows and must outlive the call.
  static const form_case cases[] = {
      {"ea", {3.0}},
      {"ea", {2.5}},
      {"ea", {3.49}},
      {"ea", {-0.5}},
      {"ea", {4.5}},
      {"ea", {nan}},
      {"ea", {2147483647.0}},
      {"ea", {0.0}},
      {"ea", {0.6}},
      {"ea", {2.0}},
      {"eb", {0.5}},
      {"eb", {0.4}},
      {"eb", {-0.5}},
      {"eb", {0.49999999}},
      {"eb", {nan}},
      {"eb", {-0.0}},
      {"sa", {1.0, 0.1}},
      {"sa", {1.5, 0.25}},
      {"sa", {0.6, -3.0}},
      {"sa", {0.4, 2.0}},
      {"sa", {-0.5, 1.0}},
      {"sb", {1.0, 2.5}},
      {"sb", {1.4, -0.5}},
      {"sb", {2.0, 1e10}},
      {"sb", {-0.6, 0.49999999}},
      {"sb", {0.4, 1.0}},
      {"rsa", {1.0}},
      {"rsb", {0.5}},
      {"rsb", {8.4}},
      {"nea", {2.0}},
      {"nea", {0.5}},
      {"nea", {3.5}},
      {"neb", {0.5}},
      {"neb", {nan}},
      {"nsa", {1.0}},
      {"nsa", {0.5}},
      {"nsb", {1.49999}},
      {"nsb", {-0.5}},
  };
  return cases;
}

// The second list holds what the texts must read as. Reals pass through single precision: "0.1"
// becomes the double nearest to 0.1f and "123456789" becomes 123456792. Integers keep their low 32
// bits, so "4294967297", which is 2^32 + 1, reads as 1; "$FF" is hexadecimal 255 and "%101" is
// binary 5.
std::span<const text_case> text_form_cases() {
  static const text_case cases[] = {
      {family::c, "ea", {"3"}, {3}, written::real},
      {family::c, "ea", {"3.5"}, {4}, written::real},
      {family::c, "ea", {"2.5"}, {2}, written::real},  // ties to even
      {family::c, "ea", {"-0.5"}, {0}, written::real},
      {family::c, "ea", {"0.9"}, {1}, written::real},
      {family::std_, "ea", {"NaN"}, {int_min}, written::real},
      {family::std_, "ea", {"1e10"}, {int_min}, written::real},
      {family::c, "eb", {"0"}, {0}, written::real},  // "1.0000000000", not "1"
      {family::c, "eb", {"0.9"}, {0}, written::real},
      {family::c, "eb", {"5"}, {5}, written::real},
      {family::std_, "eb", {"$1"}, {1}, written::real},
      {family::std_, "eb", {"-1"}, {-1}, written::real},
      {family::c, "sa", {"1", "0.1"}, {1, static_cast<double>(0.1f)}, written::real},
      {family::c, "sa", {"2", "123456789"}, {2, 123456792.0}, written::real},
      {family::c, "sa", {"1", "-0"}, {1, -0.0}, written::real},
      {family::std_, "sa", {"1", "1e39"}, {1, inf}, written::real},
      {family::std_, "sa", {"1", "nan"}, {1, nan}, written::real},
      {family::c, "sb", {"7", "-3"}, {7, -3}, written::integer},
      {family::c, "sb", {"1", "$FF"}, {1, 255}, written::integer},
      {family::std_, "sb", {"2", "4294967297"}, {2, 1}, written::integer},
      {family::std_, "sb", {"-1", "%101"}, {-1, 5}, written::integer},
      {family::c, "nea", {"2"}, {2}, written::name},
      {family::c, "nea", {"2.5"}, {2}, written::name},
      {family::std_, "nea", {"+INFINITY"}, {int_min}, written::name},
      {family::c, "neb", {"1.7"}, {1}, written::name},
      {family::std_, "neb", {" 1"}, {1}, written::name},
      {family::c, "nsa", {"0.9"}, {1}, written::name},
      {family::std_, "nsa", {"1"}, {1}, written::name},
      {family::c, "nsb", {"$1"}, {1}, written::name},
      {family::std_, "nsb", {"4294967297"}, {1}, written::name},
  };
  return cases;
}

std::span<const call> result_text_texts() {
  static const call texts[] = {
      {family::plain, "nea", form::integer, {0}}, {family::c, "nea", form::real, {1}},
      {family::std_, "neb", form::integer, {0}},  {family::c, "eb", form::text, {"0"}},
      {family::std_, "nea", form::text, {"2"}},   {family::plain, "nsb", form::double_, {1.0}},
      {family::plain, "titre", form::sole, {}},   {family::c, "detail", form::sole, {}},
      {family::c, "sb", form::text, {"7", "-3"}},
  };
  return texts;
}

// Arguments follow the form: the real form of sa takes an int channel with a double value, {2,
// 1.5}, while the double form of sb takes doubles for both, {1.0, 0.0}.
std::span<const call> result_text_numbers() {
  static const call numbers[] = {
      {family::plain, "ea", form::integer, {3}},     {family::plain, "ea", form::real, {4}},
      {family::plain, "eb", form::integer, {0}},     {family::plain, "rsa", form::integer, {0}},
      {family::plain, "rsa", form::real, {0}},       {family::plain, "ea", form::double_, {3.0}},
      {family::c, "eb", form::double_, {0.0}},       {family::std_, "rsb", form::integer, {1}},
      {family::plain, "sa", form::integer, {2, 11}}, {family::plain, "sa", form::real, {2, 1.5}},
      {family::c, "sb", form::double_, {1.0, 0.0}},
  };
  return numbers;
}

}  // namespace systemepc::probe::check_cases
