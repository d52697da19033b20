// The conformance pass. What it checks, group by group:
//   resolve      every one of the 99 names resolves by its bare name;
//   undecorated  where names can carry decorations (Windows), neither name@N
//                nor _name@N resolves, N being the stdcall argument bytes;
//   not_null     no text result is a null pointer, over a range of channels,
//                odd channel texts and null arguments (calibration excepted:
//                it waits for a user);
//   enumerable   asking the six name operations for channels 0, 1, 2...
//                reaches the empty text within 64 channels;
//   twins        each c and std name gives what its unprefixed twin gives
//                (c against std where the unprefixed one is missing), on
//                channels whose value does not move: ctitre and cdetail
//                answer texts of their own;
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
//                caller (cdecl), measured around one call on channel 9.
// Clock channels are compared with retries: two readings may fall on either
// side of a second boundary. Output channel 0 (the CD tray) is never set.
#include "check.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "measured_call/measured_call.h"
#include "os.h"
#include "text.h"

namespace systemepc::probe {

namespace {

using entry_points::entry_point;
using entry_points::family;
using entry_points::signature;
using arguments = std::vector<value>;

constexpr int int_min = std::numeric_limits<int>::min();
constexpr int int_max = std::numeric_limits<int>::max();
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
constexpr int name_cap = 64;
constexpr int attempts = 3;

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

class checker {
 public:
  explicit checker(const driver& d) : d_(d) {}

  void begin(const char* group) {
    end_group();
    group_ = group;
  }

  void record(bool ok, const std::string& detail) {
    (ok ? group_passed_ : group_failed_) += 1;
    if (!ok) put("FAIL " + std::string(group_) + ": " + detail + "\n");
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

  copied_result run(std::string_view name, const arguments& args) const {
    return copy_result(d_.call_measured(name, args).result);
  }

  // Calls both sides up to three times, until they agree.
  void agree(std::string_view name, const arguments& args, std::string_view other,
             const arguments& other_args,
             const std::function<copied_result(copied_result)>& expected_from = nullptr) {
    const std::string what = describe(name, args) + " against " + describe(other, other_args);
    if (!need({name, other}, what)) return;
    copied_result got{}, want{};
    for (int attempt = 0; attempt < attempts; ++attempt) {
      got = run(name, args);
      want = run(other, other_args);
      if (expected_from) want = expected_from(want);
      if (got == want) {
        record(true, what);
        return;
      }
    }
    record(false, what + ": " + show_result(got) + " where " + show_result(want) + " was expected");
  }

  int finish() {
    end_group();
    put(std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed\n");
    std::fflush(stdout);
    return failed_ == 0 ? 0 : 1;
  }

  const driver& d() const { return d_; }

 private:
  void end_group() {
    if (group_ == nullptr) return;
    std::string line = "  " + std::string(group_);
    line.append(line.size() < 16 ? 16 - line.size() : 1, ' ');
    line += std::to_string(group_passed_) + " ok";
    if (group_failed_ > 0) line += ", " + std::to_string(group_failed_) + " FAILED";
    put(line + "\n");
    passed_ += group_passed_;
    failed_ += group_failed_;
    group_passed_ = group_failed_ = 0;
  }

  const driver& d_;
  const char* group_ = nullptr;
  int group_passed_ = 0, group_failed_ = 0, passed_ = 0, failed_ = 0;
};

using entry_points::form;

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

bool reads_clock(const entry_point& e) { return e.stem == "ea"; }

// Arguments on which an operation's value does not move between two calls
// (clock channels 0 and 2 change only at a second boundary; channel 1, the
// uptime milliseconds, is left out), and which never set output channel 0.
std::vector<arguments> steady_arguments(const entry_point& e) {
  switch (e.signature) {
    case signature::int_int:
    case signature::double_int:
      if (reads_clock(e)) return {{0}, {2}, {3}, {4}, {-1}, {int_min}, {int_max}};
      if (e.stem == "rsb") return {{0}, {1}, {8}};
      return {{-1}, {0}, {1}, {2}, {3}, {4}, {int_min}, {int_max}};
    case signature::int_int_int:
      return {{1, 5}, {2, -3}, {-1, int_min}, {int_max, 7}};
    case signature::double_int_double:
      return {{1, 0.1}, {2, 3.5}, {-1, -2.0}, {1, nan}, {1, 0.25}};
    case signature::double_double:
      if (reads_clock(e)) return {{0.0}, {2.0}, {3.0}, {2.5}, {-0.5}, {4.0}, {nan}, {1e10}};
      if (e.stem == "rsb") return {{0.0}, {1.0}, {8.0}, {7.5}};
      return {{0.0}, {0.5}, {1.0}, {2.5}, {-0.5}, {3.0}, {4.4}, {nan}, {inf}};
    case signature::double_double_double:
      return {{1.0, 0.1}, {2.0, 3.5}, {1.4, 2.5}, {-1.0, nan}, {0.6, -7.0}};
    case signature::text_void:
      return {{}};
    case signature::text_int:
      return {{-1}, {0}, {1}, {2}, {3}, {4}, {int_min}, {int_max}};
    case signature::text_double:
      return {{0.0}, {1.0}, {2.0}, {2.5}, {-0.5}, {nan}, {inf}};
    case signature::text_text:
      if (reads_clock(e))
        return {{"0"}, {"2"}, {"3"}, {"2.5"}, {"-0.5"}, {"4"}, {"NaN"}, {"abc"}, {nullptr}};
      return {{"0"},  {"1"},  {"2"},  {"3"},   {"0.9"}, {"2.5"},  {"-0.5"},
              {"$1"}, {"%1"}, {" 1"}, {"abc"}, {""},    {nullptr}};
    case signature::text_text_text:
      return {{"1", "0.1"},  {"2", "-3"},    {"1", "$FF"},
              {"-1", "abc"}, {"1", nullptr}, {"7", "1e39"}};
  }
  return {};
}

// Wide ranges for the null test; the setters stay off channel 0.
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
      for (const char* c :
           {static_cast<const char*>(nullptr), "", "0", "1", "2", "3", "4", "5", "9", "-1", "2.5",
            "abc", "NaN", "+Infinity", "$FF", "%1", "2147483648"}) {
        all.push_back({c});
      }
      break;
    case signature::text_text_text:
      for (const char* c : {"1", "2", "-1", "9"}) {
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
    if (entry_points::result_kind(e.signature) != entry_points::kind::text ||
        e.stem == "calibration")
      continue;
    if (!c.need({e.name}, std::string(e.name))) continue;
    std::string nulls;
    for (const arguments& args : null_test_arguments(e)) {
      if (!c.run(e.name, args).text) nulls += (nulls.empty() ? "" : ", ") + describe(e.name, args);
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
    if (e.family == family::plain || e.stem == "calibration") continue;
    if (e.family == family::c && (e.stem == "titre" || e.stem == "detail")) continue;
    const entry_point* twin = entry_points::find(family::plain, e.operation());
    if (twin == nullptr) {
      if (e.family != family::c) continue;  // compared from the c side
      twin = entry_points::find(family::std_, e.operation());
    }
    if (!c.need({e.name, twin->name}, std::string(e.name) + " against " + std::string(twin->name)))
      continue;
    for (const arguments& args : steady_arguments(e)) c.agree(e.name, args, twin->name, args);
  }
}

// The rounding of the double forms: narrow to single precision, halves away
// from zero; NaN, infinities and values outside int give the smallest int.
int rounded(double x) {
  const float f = static_cast<float>(x);
  const double r =
      f > 0 ? std::floor(static_cast<double>(f) + 0.5) : std::ceil(static_cast<double>(f) - 0.5);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return int_min;
  return static_cast<int>(r);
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
      {"ea", {3.0}},          {"ea", {2.5}},
      {"ea", {3.49}},         {"ea", {-0.5}},
      {"ea", {4.5}},          {"ea", {nan}},
      {"ea", {2147483647.0}}, {"ea", {0.0}},
      {"ea", {2.0}},          {"eb", {0.5}},
      {"eb", {0.4}},          {"eb", {-0.5}},
      {"eb", {0.49999999}},   {"eb", {nan}},
      {"eb", {-0.0}},         {"sa", {1.0, 0.1}},
      {"sa", {1.5, 0.25}},    {"sa", {0.6, -3.0}},
      {"sb", {1.0, 2.5}},     {"sb", {1.4, -0.5}},
      {"sb", {2.0, 1e10}},    {"sb", {-0.6, 0.49999999}},
      {"rsa", {1.0}},         {"rsb", {0.5}},
      {"rsb", {8.4}},         {"nea", {2.0}},
      {"nea", {0.5}},         {"nea", {3.5}},
      {"neb", {0.5}},         {"neb", {nan}},
      {"nsa", {1.0}},         {"nsa", {0.5}},
      {"nsb", {1.49999}},     {"nsb", {-0.5}},
  };
  for (const form_case& k : cases) {
    arguments form_args(k.args.begin(), k.args.end());
    arguments core_args{rounded(k.args[0])};
    if (k.args.size() == 2) {
      if (std::string_view(k.stem) == "sb") {
        core_args.push_back(rounded(k.args[1]));
      } else {
        core_args.push_back(k.args[1]);
      }
    }
    c.agree(plain(k.stem, form::double_), form_args, core_of(k.stem), core_args, as_double);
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
    c.agree(name_of(k.f, k.stem, form::text), k.args, core_of(k.stem), k.core_args,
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
  // that return numbers.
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
    const char* first = std::get<const char*>(c.d().call_measured(name, t.args).result);
    if (first == nullptr) {
      c.record(false, what + ": null result");
      continue;
    }
    const std::string copy(first);
    std::string changed_by;
    for (const call& n : numbers) {
      const std::string_view number = name_of(n.f, n.stem, n.fo);
      if (!c.d().has(number)) continue;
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
    // calibration waits for a user; a call without arguments has nothing to remove.
    const int bytes = entry_points::argument_bytes(e.signature);
    if (e.stem == "calibration" || bytes == 0) continue;
    if (!c.need({e.name}, std::string(e.name))) continue;
    // Channel 9, value 9, "9": no output moves.
    arguments nines;
    const entry_points::parameter_list p = entry_points::parameters(e.signature);
    for (int i = 0; i < p.count; ++i) {
      switch (p.kinds[static_cast<std::size_t>(i)]) {
        case entry_points::kind::integer:
          nines.emplace_back(9);
          break;
        case entry_points::kind::real:
          nines.emplace_back(9.0);
          break;
        case entry_points::kind::text:
          nines.emplace_back("9");
          break;
      }
    }
    const int delta = c.d().call_measured(e.name, nines).stack_delta;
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

int run_check(const driver& d) {
  checker c(d);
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
