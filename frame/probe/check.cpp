// The conformance pass. What it checks, group by group:
//   resolve      every one of the 99 names resolves by its bare name;
//   undecorated  where names can carry decorations (Windows), neither name@N
//                nor _name@N resolves, N being the stdcall argument bytes;
//   not_null     no text result is a null pointer, over a range of channels,
//                odd channel texts and null arguments;
//   enumerable   asking the six name operations for channels 0, 1, 2...
//                reaches the empty text within 64 channels;
//   twins        each c and std name gives what its unprefixed twin gives
//                (c against std where the unprefixed one is missing):
//                ctitre and cdetail answer texts of their own;
//   double_forms each double form equals its core operation on the channel
//                (and for the binary-output set the value) rounded halves
//                away from zero after narrowing to single precision;
//   text_forms   each text form equals its core operation on the channel the
//                text reads, with reals narrowed to single precision and
//                written with ten decimals, integers in decimal, names as is;
//   result_text  a text result keeps its bytes at its address across calls
//                that return numbers;
//   conventions  on 32-bit Windows, where the families' conventions differ,
//                each unprefixed and std entry point removes its arguments
//                from the stack (stdcall) and each c one leaves them to the
//                caller (cdecl), measured around one call.
//
// The driver's description decides what may be called: a setter only on a
// channel it lets the check set, calibration only when it returns at once;
// every other call is a read. Two answers are compared up to three times,
// until they agree; when they never do, the reference (the unprefixed twin,
// the core operation) is read again: if it answers the same each time, the
// other side is wrong; if it moves, the case is not checked when the
// description declares that input moving (or when nothing can declare it:
// a name, a read-back), and fails, naming the line to declare, when it does
// not.
#include "check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "measured_call/measured_call.h"
#include "os.h"
#include "text.h"
#include "textnum/rounding.h"

namespace systemepc::probe {

namespace {

using entry_points::entry_point;
using entry_points::family;
using entry_points::form;
using entry_points::signature;
using arguments = std::vector<value>;

constexpr int int_min = std::numeric_limits<int>::min();
constexpr int int_max = std::numeric_limits<int>::max();
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
constexpr int name_cap = 64;
constexpr int attempts = 3;
// Readings of a reference that kept disagreeing, to tell whether it moves.
constexpr std::size_t readings = 8;
// The channel a conventions call on a setter prefers, where it may set it.
constexpr int preferred_channel = 9;

void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

std::string show_argument(const value& v) {
  if (const auto* t = std::get_if<const char*>(&v)) {
    if (*t == nullptr) return "null";
    std::string quoted(1, '"');
    quoted += utf8_from_cp1252(*t);
    quoted += '"';
    return quoted;
  }
  return show(copy_result(v));
}

std::string describe(std::string_view name, const arguments& args) {
  std::string s(name);
  s += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) s += ", ";
    s += show_argument(args[i]);
  }
  return s + ')';
}

std::string show_result(const copied_result& r) {
  if (std::holds_alternative<const char*>(r.raw) && r.text) return show_argument(r.text->c_str());
  return show(r);
}

// The operation of the description that an entry point reaches: the input
// ea, ead, eb or the output sa, sad, sb (the double and text forms of the
// analog stems reach the real forms); empty for any other.
std::string_view description_op(const entry_point& e) {
  const bool integer = e.form == form::integer;
  if (e.stem == "ea") return integer ? "ea" : "ead";
  if (e.stem == "sa") return integer ? "sa" : "sad";
  if (e.stem == "eb" || e.stem == "sb") return e.stem;
  return {};
}

bool is_setter(const entry_point& e) { return e.stem == "sa" || e.stem == "sb"; }
bool is_input(const entry_point& e) { return e.stem == "ea" || e.stem == "eb"; }

// The channel a call's first argument reaches where it is sure: an int as
// it is, a double by the double forms' rounding, a text only when it is a
// decimal int that the real and the integer readings of the text forms both
// take as it is (within single precision's exact integers).
std::optional<int> channel_of(const arguments& args) {
  if (args.empty()) return std::nullopt;
  if (const auto* i = std::get_if<int>(&args[0])) return *i;
  if (const auto* x = std::get_if<double>(&args[0])) return textnum::round_channel(*x);
  const char* t = std::get<const char*>(args[0]);
  if (t == nullptr) return std::nullopt;
  const std::optional<int> n = parse_int(t);
  if (!n || *n < -(1 << 24) || *n > (1 << 24)) return std::nullopt;
  return n;
}

// A call of the twins check, with the channel it reaches where the text it
// passes does not say it plainly ("$1": channel 0 read as a real, 1 as an
// integer).
struct twin_case {
  arguments args;
  std::optional<int> channel;
};

// Channel texts, with the channel each reads: as a real rounded to the
// nearest, ties to even (the analog stems' text forms), and as an integer
// that drops any fraction (the binary stems').
struct channel_text {
  const char* text;
  int analog;
  int binary;
};
constexpr channel_text channel_texts[] = {
    {"0", 0, 0},   {"1", 1, 1},   {"2", 2, 2},    {"3", 3, 3},     {"4", 4, 4},
    {"0.9", 1, 0}, {"2.5", 2, 2}, {"-0.5", 0, 0}, {"$1", 0, 1},    {"%1", 0, 1},
    {" 1", 1, 1},  {"abc", 0, 0}, {"", 0, 0},     {nullptr, 0, 0}, {"NaN", int_min, 0},
};

bool binary_stem(const entry_point& e) { return e.stem.ends_with('b'); }

class checker {
 public:
  checker(const driver& d, const host::driver_description& description)
      : d_(d), description_(description) {}

  void begin(const char* group) {
    end_group();
    group_ = group;
  }

  void record(bool ok, const std::string& detail) {
    (ok ? group_passed_ : group_failed_) += 1;
    if (!ok) put("FAIL " + std::string(group_) + ": " + detail + "\n");
  }

  // A case left unchecked; shown when the reason is the driver's answers
  // (refused calls are summed up at the end instead).
  void not_checked(const std::string& detail, bool shown) {
    group_unchecked_ += 1;
    if (shown) put("NOT CHECKED " + std::string(group_) + ": " + detail + "\n");
  }

  // True when every name resolves; otherwise records the case as failed.
  bool need(std::initializer_list<std::string_view> names, const std::string& what) {
    for (std::string_view n : names) {
      if (!d_.has(n)) {
        record(false, what + ": " + std::string(n) + " does not resolve");
        return false;
      }
    }
    return true;
  }

  // Whether the description lets the check make this call: a setter on a
  // channel it may set, calibration when it returns at once. A refusal is
  // remembered for the summary.
  bool permitted(std::string_view name, const arguments& args) {
    if (allowed(name, args)) return true;
    const entry_point* e = entry_points::find(name);
    if (e == nullptr) return false;
    if (e->stem == "calibration") {
      calibration_refused_ = true;
    } else {
      const std::optional<int> channel = channel_of(args);
      refused_[std::string(description_op(*e))].insert(channel ? std::to_string(*channel)
                                                               : show_argument(args[0]));
    }
    return false;
  }

  // One call the description permits; any other would be a fault of the
  // check itself, and never reaches the driver.
  host::measured_result call(std::string_view name, const arguments& args) const {
    if (!allowed(name, args))
      throw std::logic_error("the check was about to make a call the description forbids: " +
                             describe(name, args));
    return d_.call_measured(name, args);
  }
  copied_result run(std::string_view name, const arguments& args) const {
    return copy_result(call(name, args).result);
  }

  // Compares two calls, up to three times until they agree (see the top of
  // this file for what a reference that moves means). reference_channel is
  // the channel the reference reaches where its arguments do not say it.
  void agree(std::string_view name, const arguments& args, std::string_view other,
             const arguments& other_args, std::optional<int> reference_channel = std::nullopt,
             const std::function<copied_result(copied_result)>& expected_from = nullptr) {
    const std::string what = describe(name, args) + " against " + describe(other, other_args);
    if (!need({name, other}, what)) return;
    if (!permitted(name, args) || !permitted(other, other_args)) {
      not_checked(what, false);
      return;
    }
    const auto reference = [&] {
      const copied_result r = run(other, other_args);
      return expected_from ? expected_from(r) : r;
    };
    copied_result got{};
    std::vector<copied_result> wanted;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      got = run(name, args);
      wanted.push_back(reference());
      if (got == wanted.back()) {
        record(true, what);
        return;
      }
    }
    while (wanted.size() < readings &&
           std::all_of(wanted.begin(), wanted.end(),
                       [&](const copied_result& w) { return w == wanted.front(); })) {
      wanted.push_back(reference());
    }
    const auto moved = std::find_if(wanted.begin(), wanted.end(),
                                    [&](const copied_result& w) { return !(w == wanted.front()); });
    if (moved == wanted.end()) {
      record(false, what + ": " + show_result(got) + " where " + show_result(wanted.back()) +
                        " was expected");
      return;
    }
    const std::string motion = what + ": " + describe(other, other_args) + " answers " +
                               show_result(wanted.front()) + ", then " + show_result(*moved);
    const entry_point& e = *entry_points::find(other);
    if (!is_input(e)) {
      not_checked(motion + " (not an input a description can declare moving)", true);
      return;
    }
    const std::string_view op = description_op(e);
    const std::optional<int> channel =
        reference_channel ? reference_channel : channel_of(other_args);
    const std::string declaration =
        "moving " + std::string(op) + " " + (channel ? std::to_string(*channel) : "?");
    if (channel && description_.moves(op, *channel)) {
      not_checked(motion + " (declared: " + declaration + ")", true);
    } else {
      record(false, motion +
                        ": an input that moves must be declared in the driver's "
                        "description: " +
                        declaration);
    }
  }

  // The summary of what the description kept the check from calling, and
  // "N passed, M failed"; 0 when nothing failed.
  int finish() {
    end_group();
    if (!refused_.empty()) {
      std::string line = "not set (no set line allows it, or a never line forbids it):";
      for (const auto& [op, channels] : refused_) {
        line += " " + op;
        for (const std::string& c : channels) line += " " + c;
        line += ";";
      }
      line.back() = '\n';
      put(line);
    }
    if (calibration_refused_) put("not called: calibration (no 'calibration returns' line)\n");
    put(std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed\n");
    std::fflush(stdout);
    return failed_ == 0 ? 0 : 1;
  }

  const driver& d() const { return d_; }
  const host::driver_description& description() const { return description_; }

 private:
  bool allowed(std::string_view name, const arguments& args) const {
    const entry_point* e = entry_points::find(name);
    if (e == nullptr) return false;
    if (e->stem == "calibration") return description_.calibration_returns();
    if (!is_setter(*e)) return true;
    const std::optional<int> channel = channel_of(args);
    return channel && description_.may_set(description_op(*e), *channel);
  }

  void end_group() {
    if (group_ == nullptr) return;
    std::string line = "  " + std::string(group_);
    line.append(line.size() < 16 ? 16 - line.size() : 1, ' ');
    line += std::to_string(group_passed_) + " ok";
    if (group_failed_ > 0) line += ", " + std::to_string(group_failed_) + " FAILED";
    if (group_unchecked_ > 0) line += ", " + std::to_string(group_unchecked_) + " not checked";
    put(line + "\n");
    passed_ += group_passed_;
    failed_ += group_failed_;
    group_passed_ = group_failed_ = group_unchecked_ = 0;
  }

  const driver& d_;
  const host::driver_description& description_;
  const char* group_ = nullptr;
  int group_passed_ = 0, group_failed_ = 0, group_unchecked_ = 0, passed_ = 0, failed_ = 0;
  // Refused setter calls: the channels of each output operation, in order.
  struct numeric_order {
    bool operator()(const std::string& a, const std::string& b) const {
      const std::optional<int> x = parse_int(a), y = parse_int(b);
      if (x && y) return *x < *y;
      if (x || y) return x.has_value();
      return a < b;
    }
  };
  std::map<std::string, std::set<std::string, numeric_order>> refused_;
  bool calibration_refused_ = false;
};

// The member of a family for a stem and form, by name; the stems are the
// core operations' names.
std::string_view name_of(family f, std::string_view stem, form fo) {
  const entry_point* e = entry_points::find(f, stem, fo);
  return e != nullptr ? e->name : std::string_view{};
}
std::string_view plain(std::string_view stem, form fo) { return name_of(family::plain, stem, fo); }

// The core operation a double or text form of a stem reaches: the real form
// of an analog stem, the integer form of a binary one (sb has no
// unprefixed name: its std twin stands in).
std::string_view core_of(std::string_view stem) {
  for (const family f : {family::plain, family::std_}) {
    for (const form fo : {form::real, form::integer}) {
      if (const std::string_view n = name_of(f, stem, fo); !n.empty()) return n;
    }
  }
  return {};
}

// The twins check's calls of each signature: the same channels for every
// driver; the description decides which setter calls are made.
std::vector<twin_case> twin_cases(const entry_point& e) {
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
      std::vector<twin_case> cases;
      for (const channel_text& t : channel_texts)
        cases.push_back({{t.text}, binary_stem(e) ? t.binary : t.analog});
      return cases;
    }
    case signature::text_text_text:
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

// Wide ranges for the null test.
std::vector<arguments> null_test_arguments(const entry_point& e) {
  std::vector<arguments> all;
  switch (e.signature) {
    case signature::text_void:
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

void check_resolve(checker& c) {
  c.begin("resolve");
  for (const entry_point& e : entry_points::all) {
    c.record(c.d().has(e.name), std::string(e.name) + " does not resolve");
  }
}

void check_undecorated(checker& c) {
  if (!names_can_be_decorated()) return;
  c.begin("undecorated");
  for (const entry_point& e : entry_points::all) {
    std::string decorated(e.name);
    decorated += '@';
    decorated += std::to_string(entry_points::argument_bytes(e.signature));
    std::string underscored(1, '_');
    underscored += decorated;
    std::string found;
    for (const std::string& form : {decorated, underscored}) {
      if (c.d().lookup(form.c_str()) == nullptr) continue;
      if (!found.empty()) found += ", ";
      found += form;
    }
    c.record(found.empty(), "decorated " + found + " resolves");
  }
}

void check_not_null(checker& c) {
  c.begin("not_null");
  for (const entry_point& e : entry_points::all) {
    if (entry_points::result_kind(e.signature) != entry_points::kind::text) continue;
    if (!c.need({e.name}, std::string(e.name))) continue;
    std::string nulls;
    int made = 0;
    for (const arguments& args : null_test_arguments(e)) {
      if (!c.permitted(e.name, args)) continue;
      ++made;
      if (!c.run(e.name, args).text) nulls += (nulls.empty() ? "" : ", ") + describe(e.name, args);
    }
    if (made == 0) {
      c.not_checked(std::string(e.name), false);
      continue;
    }
    c.record(nulls.empty(), "null result from " + nulls);
  }
}

void check_enumerable(checker& c) {
  c.begin("enumerable");
  for (const entry_point& e : entry_points::all) {
    if (e.family != family::plain || !e.stem.starts_with('n') ||
        (e.form != form::integer && e.form != form::real))
      continue;
    const std::string_view op = e.name;
    if (!c.need({op}, std::string(op))) continue;
    std::string problem =
        std::string(op) + ": no empty name within " + std::to_string(name_cap) + " channels";
    for (int channel = 0; channel < name_cap; ++channel) {
      const copied_result name = c.run(op, {channel});
      if (!name.text) {
        problem = describe(op, {channel}) + " is null";
        break;
      }
      if (name.text->empty()) {
        problem.clear();
        break;
      }
    }
    c.record(problem.empty(), problem);
  }
}

void check_twins(checker& c) {
  c.begin("twins");
  for (const entry_point& e : entry_points::all) {
    if (e.family == family::plain) continue;
    if (e.family == family::c && (e.stem == "titre" || e.stem == "detail")) continue;
    const entry_point* twin = entry_points::find(family::plain, e.operation());
    if (twin == nullptr) {
      if (e.family != family::c) continue;  // compared from the c side
      twin = entry_points::find(family::std_, e.operation());
    }
    if (!c.need({e.name, twin->name}, std::string(e.name) + " against " + std::string(twin->name)))
      continue;
    for (const twin_case& k : twin_cases(e)) c.agree(e.name, k.args, twin->name, k.args, k.channel);
  }
}

copied_result as_double(copied_result r) {
  if (const auto* i = std::get_if<int>(&r.raw)) r.raw = static_cast<double>(*i);
  return r;
}

void check_double_forms(checker& c) {
  c.begin("double_forms");
  // The double form of each stem, against its core operation on the rounded
  // channel (and for sb the rounded value).
  struct form_case {
    const char* stem;
    std::vector<double> args;
  };
  const form_case cases[] = {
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
  for (const form_case& k : cases) {
    arguments form_args(k.args.begin(), k.args.end());
    arguments core_args{textnum::round_channel(k.args[0])};
    if (k.args.size() == 2) {
      if (std::string_view(k.stem) == "sb") {
        core_args.push_back(textnum::round_channel(k.args[1]));
      } else {
        core_args.push_back(k.args[1]);
      }
    }
    c.agree(plain(k.stem, form::double_), form_args, core_of(k.stem), core_args, std::nullopt,
            as_double);
  }
}

void check_text_forms(checker& c) {
  c.begin("text_forms");
  // Each text form against its core operation on the channel (and value)
  // its texts read.
  enum class written { real, integer, name };
  struct text_case {
    family f;
    const char* stem;
    arguments args;
    arguments core_args;
    written how;
  };
  const text_case cases[] = {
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
  for (const text_case& k : cases) {
    const written how = k.how;
    c.agree(name_of(k.f, k.stem, form::text), k.args, core_of(k.stem), k.core_args, std::nullopt,
            [how](copied_result r) {
              if (how == written::name) return r;
              std::string text;
              if (const auto* i = std::get_if<int>(&r.raw)) {
                text = how == written::integer ? std::to_string(*i) : write_text_form_real(*i);
              } else {
                text = write_text_form_real(std::get<double>(r.raw));
              }
              return copied_result{static_cast<const char*>(nullptr), text};
            });
  }
}

void check_result_text(checker& c) {
  c.begin("result_text");
  // A text result of each kind of entry point, against calls of each kind
  // that return numbers (those the description permits).
  struct call {
    family f;
    const char* stem;
    form fo;
    arguments args;
  };
  const call texts[] = {
      {family::plain, "nea", form::integer, {0}},  {family::c, "nea", form::real, {1}},
      {family::std_, "neb", form::integer, {0}},   {family::c, "eb", form::text, {"0"}},
      {family::std_, "nea", form::text, {"2"}},    {family::plain, "nsb", form::double_, {1.0}},
      {family::plain, "titre", form::integer, {}}, {family::c, "detail", form::integer, {}},
      {family::c, "sb", form::text, {"7", "-3"}},
  };
  const call numbers[] = {
      {family::plain, "ea", form::integer, {3}},     {family::plain, "ea", form::real, {4}},
      {family::plain, "eb", form::integer, {0}},     {family::plain, "rsa", form::integer, {0}},
      {family::plain, "rsa", form::real, {0}},       {family::plain, "ea", form::double_, {3.0}},
      {family::c, "eb", form::double_, {0.0}},       {family::std_, "rsb", form::integer, {1}},
      {family::plain, "sa", form::integer, {2, 11}}, {family::plain, "sa", form::real, {2, 1.5}},
      {family::c, "sb", form::double_, {1.0, 0.0}},
  };
  for (const call& t : texts) {
    const std::string_view name = name_of(t.f, t.stem, t.fo);
    const std::string what = describe(name, t.args) + " across number calls";
    if (!c.need({name}, what)) continue;
    if (!c.permitted(name, t.args)) {
      c.not_checked(what, false);
      continue;
    }
    const char* first = std::get<const char*>(c.call(name, t.args).result);
    if (first == nullptr) {
      c.record(false, what + ": null result");
      continue;
    }
    const std::string copy(first);
    std::string changed_by;
    for (const call& n : numbers) {
      const std::string_view number = name_of(n.f, n.stem, n.fo);
      if (!c.d().has(number) || !c.permitted(number, n.args)) continue;
      c.run(number, n.args);
      if (std::string(first) != copy) {
        changed_by = describe(number, n.args);
        break;
      }
    }
    c.record(changed_by.empty(), what + ": the text changed after " + changed_by);
  }
}

void check_conventions(checker& c) {
  if (!host::measured_calls_available()) return;
  c.begin("conventions");
  for (const entry_point& e : entry_points::all) {
    // A call without arguments has nothing to remove.
    const int bytes = entry_points::argument_bytes(e.signature);
    if (bytes == 0) continue;
    if (!c.need({e.name}, std::string(e.name))) continue;
    // Channel 9, value 9, "9"; a setter on the channel nearest 9 that the
    // description lets the check set.
    int channel = preferred_channel;
    if (is_setter(e)) {
      const std::optional<std::int32_t> settable =
          c.description().settable_channel(description_op(e), preferred_channel);
      if (!settable) {
        c.not_checked(std::string(e.name), false);
        continue;
      }
      channel = *settable;
    }
    const std::string channel_text = std::to_string(channel);
    arguments args;
    const entry_points::parameter_list p = entry_points::parameters(e.signature);
    for (int i = 0; i < p.count; ++i) {
      const bool first = i == 0;
      switch (p.kinds[static_cast<std::size_t>(i)]) {
        case entry_points::kind::integer:
          args.emplace_back(first ? channel : preferred_channel);
          break;
        case entry_points::kind::real:
          args.emplace_back(static_cast<double>(first ? channel : preferred_channel));
          break;
        case entry_points::kind::text:
          args.emplace_back(first ? channel_text.c_str() : "9");
          break;
      }
    }
    if (!c.permitted(e.name, args)) {
      c.not_checked(std::string(e.name), false);
      continue;
    }
    const int delta = c.call(e.name, args).stack_delta;
    const bool cdecl_family = e.family == family::c;
    std::string what = std::string(e.name) + ": ";
    if (delta == 0) {
      what += "removes its " + std::to_string(bytes) + " argument bytes itself (stdcall)";
    } else if (delta == -bytes) {
      what += "leaves its " + std::to_string(bytes) + " argument bytes to the caller (cdecl)";
    } else {
      what += "moves the stack by " + std::to_string(delta) + " bytes";
    }
    what += cdecl_family ? ", where the c family is cdecl" : ", where its family is stdcall";
    c.record(delta == (cdecl_family ? -bytes : 0), what);
  }
}

}  // namespace

int run_check(const driver& d, const host::driver_description& description,
              const std::string& source) {
  put("description: " + source + "\n");
  checker c(d, description);
  check_resolve(c);
  check_undecorated(c);
  check_not_null(c);
  check_enumerable(c);
  check_twins(c);
  check_double_forms(c);
  check_text_forms(c);
  check_result_text(c);
  check_conventions(c);
  return c.finish();
}

}  // namespace systemepc::probe
