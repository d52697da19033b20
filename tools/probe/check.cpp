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
//                channels whose value does not move: ctitre and cdetail are
//                the two documented exceptions;
//   double_forms each double form equals its core operation on the channel
//                (and for sbdouble the value) rounded halves away from zero
//                after narrowing to single precision;
//   text_forms   each text form equals its core operation on the channel the
//                text reads, with reals narrowed to single precision and
//                written with ten decimals, integers in decimal, names as is;
//   result_text  a text result keeps its bytes at its address across calls
//                that return numbers.
// Clock channels are compared with retries: two readings may fall on either
// side of a second boundary. Output channel 0 (the CD tray) is never set.
#include "check.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "text.h"

namespace systemepc::probe {

namespace {

using interface::entry_point;
using interface::family;
using interface::signature;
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
    const entry_point* e = interface::find(name);
    return copy_result(invoke(d_.address(name), *e, args));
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

bool reads_clock(std::string_view operation) {
  return operation == "ea" || operation == "ead" || operation == "eadouble" ||
         operation == "eadstr";
}

// Arguments on which an operation's value does not move between two calls
// (clock channels 0 and 2 change only at a second boundary; channel 1, the
// uptime milliseconds, is left out), and which never set output channel 0.
std::vector<arguments> steady_arguments(const entry_point& e) {
  const std::string_view op = e.operation;
  switch (e.signature) {
    case signature::int_int:
    case signature::double_int:
      if (reads_clock(op)) return {{0}, {2}, {3}, {4}, {-1}, {int_min}, {int_max}};
      if (op == "rsb") return {{0}, {1}, {8}};
      return {{-1}, {0}, {1}, {2}, {3}, {4}, {int_min}, {int_max}};
    case signature::int_int_int:
      return {{1, 5}, {2, -3}, {-1, int_min}, {int_max, 7}};
    case signature::double_int_double:
      return {{1, 0.1}, {2, 3.5}, {-1, -2.0}, {1, nan}, {1, 0.25}};
    case signature::double_double:
      if (reads_clock(op)) return {{0.0}, {2.0}, {3.0}, {2.5}, {-0.5}, {4.0}, {nan}, {1e10}};
      if (op == "rsbdouble") return {{0.0}, {1.0}, {8.0}, {7.5}};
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
      if (reads_clock(op))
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
  for (const entry_point& e : interface::entry_points) {
    c.record(c.d().has(e.name), std::string(e.name) + " does not resolve");
  }
}

void check_undecorated(checker& c) {
  if (!names_can_be_decorated()) return;
  c.begin("undecorated");
  for (const entry_point& e : interface::entry_points) {
    std::string decorated(e.name);
    decorated += '@';
    decorated += std::to_string(interface::argument_bytes(e.signature));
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
  for (const entry_point& e : interface::entry_points) {
    if (interface::result_kind(e.signature) != interface::kind::text ||
        e.operation == "calibration")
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
  for (const char* op : {"nea", "nead", "neb", "nsa", "nsad", "nsb"}) {
    if (!c.need({op}, op)) continue;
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
  for (const entry_point& e : interface::entry_points) {
    if (e.family == family::plain || e.operation == "calibration") continue;
    if (e.family == family::c && (e.operation == "titre" || e.operation == "detail")) continue;
    const entry_point* twin = interface::find(family::plain, e.operation);
    if (twin == nullptr) {
      if (e.family != family::c) continue;  // compared from the c side
      twin = interface::find(family::std_, e.operation);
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
  struct form_case {
    const char* form;
    std::vector<double> args;
    const char* core;  // the integer or real form; the value of sb is rounded too
  };
  const form_case cases[] = {
      {"eadouble", {3.0}, "ead"},          {"eadouble", {2.5}, "ead"},
      {"eadouble", {3.49}, "ead"},         {"eadouble", {-0.5}, "ead"},
      {"eadouble", {4.5}, "ead"},          {"eadouble", {nan}, "ead"},
      {"eadouble", {2147483647.0}, "ead"}, {"eadouble", {0.0}, "ead"},
      {"eadouble", {2.0}, "ead"},          {"ebdouble", {0.5}, "eb"},
      {"ebdouble", {0.4}, "eb"},           {"ebdouble", {-0.5}, "eb"},
      {"ebdouble", {0.49999999}, "eb"},    {"ebdouble", {nan}, "eb"},
      {"ebdouble", {-0.0}, "eb"},          {"sadouble", {1.0, 0.1}, "sad"},
      {"sadouble", {1.5, 0.25}, "sad"},    {"sadouble", {0.6, -3.0}, "sad"},
      {"sbdouble", {1.0, 2.5}, "stdsb"},   {"sbdouble", {1.4, -0.5}, "stdsb"},
      {"sbdouble", {2.0, 1e10}, "stdsb"},  {"sbdouble", {-0.6, 0.49999999}, "stdsb"},
      {"rsadouble", {1.0}, "rsad"},        {"rsbdouble", {0.5}, "rsb"},
      {"rsbdouble", {8.4}, "rsb"},         {"neadouble", {2.0}, "nead"},
      {"neadouble", {0.5}, "nead"},        {"neadouble", {3.5}, "nead"},
      {"nebdouble", {0.5}, "neb"},         {"nebdouble", {nan}, "neb"},
      {"nsadouble", {1.0}, "nsad"},        {"nsadouble", {0.5}, "nsad"},
      {"nsbdouble", {1.49999}, "nsb"},     {"nsbdouble", {-0.5}, "nsb"},
  };
  for (const form_case& k : cases) {
    arguments form_args(k.args.begin(), k.args.end());
    arguments core_args{rounded(k.args[0])};
    if (k.args.size() == 2) {
      if (std::string_view(k.core) == "stdsb") {
        core_args.push_back(rounded(k.args[1]));
      } else {
        core_args.push_back(k.args[1]);
      }
    }
    c.agree(k.form, form_args, k.core, core_args, as_double);
  }
}

void check_text_forms(checker& c) {
  c.begin("text_forms");
  enum class written { real, integer, name };
  struct text_case {
    const char* form;
    arguments args;
    const char* core;
    arguments core_args;  // the channel (and value) the texts read
    written how;
  };
  const text_case cases[] = {
      {"ceadstr", {"3"}, "ead", {3}, written::real},
      {"ceadstr", {"3.5"}, "ead", {4}, written::real},
      {"ceadstr", {"2.5"}, "ead", {2}, written::real},  // ties to even
      {"ceadstr", {"-0.5"}, "ead", {0}, written::real},
      {"stdeadstr", {"NaN"}, "ead", {int_min}, written::real},
      {"stdeadstr", {"1e10"}, "ead", {int_min}, written::real},
      {"cebstr", {"0"}, "eb", {0}, written::real},  // "1.0000000000", not "1"
      {"cebstr", {"0.9"}, "eb", {0}, written::real},
      {"cebstr", {"5"}, "eb", {5}, written::real},
      {"stdebstr", {"$1"}, "eb", {1}, written::real},
      {"stdebstr", {"-1"}, "eb", {-1}, written::real},
      {"csadstr", {"1", "0.1"}, "sad", {1, static_cast<double>(0.1f)}, written::real},
      {"csadstr", {"2", "123456789"}, "sad", {2, 123456792.0}, written::real},
      {"csadstr", {"1", "-0"}, "sad", {1, -0.0}, written::real},
      {"stdsadstr", {"1", "1e39"}, "sad", {1, inf}, written::real},
      {"stdsadstr", {"1", "nan"}, "sad", {1, nan}, written::real},
      {"csbstr", {"7", "-3"}, "stdsb", {7, -3}, written::integer},
      {"csbstr", {"1", "$FF"}, "stdsb", {1, 255}, written::integer},
      {"stdsbstr", {"2", "4294967297"}, "stdsb", {2, 1}, written::integer},
      {"stdsbstr", {"-1", "%101"}, "stdsb", {-1, 5}, written::integer},
      {"cneadstr", {"2"}, "nead", {2}, written::name},
      {"cneadstr", {"2.5"}, "nead", {2}, written::name},
      {"stdneadstr", {"+INFINITY"}, "nead", {int_min}, written::name},
      {"cnebstr", {"1.7"}, "neb", {1}, written::name},
      {"stdnebstr", {" 1"}, "neb", {1}, written::name},
      {"cnsadstr", {"0.9"}, "nsad", {1}, written::name},
      {"stdnsadstr", {"1"}, "nsad", {1}, written::name},
      {"cnsbstr", {"$1"}, "nsb", {1}, written::name},
      {"stdnsbstr", {"4294967297"}, "nsb", {1}, written::name},
  };
  for (const text_case& k : cases) {
    const written how = k.how;
    c.agree(k.form, k.args, k.core, k.core_args, [how](copied_result r) {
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
  struct call {
    const char* name;
    arguments args;
  };
  const call texts[] = {{"nea", {0}},      {"cnead", {1}},        {"stdneb", {0}},
                        {"cebstr", {"0"}}, {"stdneadstr", {"2"}}, {"nsbdouble", {1.0}},
                        {"titre", {}},     {"cdetail", {}},       {"csbstr", {"7", "-3"}}};
  const call numbers[] = {{"ea", {3}},
                          {"ead", {4}},
                          {"eb", {0}},
                          {"rsa", {0}},
                          {"rsad", {0}},
                          {"eadouble", {3.0}},
                          {"cebdouble", {0.0}},
                          {"stdrsb", {1}},
                          {"sa", {2, 11}},
                          {"sad", {2, 1.5}},
                          {"csbdouble", {1.0, 0.0}}};
  for (const call& t : texts) {
    const std::string what = describe(t.name, t.args) + " across number calls";
    if (!c.need({t.name}, what)) continue;
    const entry_point* e = interface::find(t.name);
    const char* first = std::get<const char*>(invoke(c.d().address(t.name), *e, t.args));
    if (first == nullptr) {
      c.record(false, what + ": null result");
      continue;
    }
    const std::string copy(first);
    std::string changed_by;
    for (const call& n : numbers) {
      if (!c.d().has(n.name)) continue;
      c.run(n.name, n.args);
      if (std::string(first) != copy) {
        changed_by = describe(n.name, n.args);
        break;
      }
    }
    c.record(changed_by.empty(), what + ": the text changed after " + changed_by);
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
  return c.finish();
}

}  // namespace systemepc::probe
