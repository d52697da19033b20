// The conformance pass. What it checks, group by group:
//   resolve      every one of the 99 names resolves by its bare name;
//   undecorated  where names can carry decorations (Windows), neither name@N
//                nor _name@N resolves, N being the stdcall argument bytes;
//   not_null     no text result is a null pointer, over a range of channels,
//                odd channel texts and null arguments;
//   enumerable   asking the six name operations for channels 0, 1, 2...
//                reaches the empty text within 64 channels;
//   live         each channel the description declares live (ea, ead)
//                answers something other than the undefined value within
//                three readings (only with live lines);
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
// not. The calls each group makes are the tables of check_cases.h.
#include "check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "check_cases.h"
#include "measured_call/measured_call.h"
#include "os.h"
#include "text.h"
#include "core/null_core.h"
#include "entry_points/reach.h"
#include "textnum/rounding.h"

namespace systemepc::probe {

namespace {

using check_cases::arguments;
using check_cases::attempts;
using check_cases::channel_of;
using check_cases::core_of;
using check_cases::name_cap;
using check_cases::name_of;
using check_cases::preferred_channel;
using check_cases::readings;
using entry_points::entry_point;
using entry_points::family;
using entry_points::form;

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

// The operation of the description that an entry point reaches (its
// reach): the input ea, ead, eb or the output sa, sad, sb; empty for any
// other.
std::string_view description_op(const entry_point& e) {
  const entry_points::operation op = entry_points::reach_of(e).operation;
  return entry_points::is_input(op) || entry_points::is_output(op) ? entry_points::name(op)
                                                                   : std::string_view{};
}

bool is_setter(const entry_point& e) {
  return entry_points::is_output(entry_points::reach_of(e).operation);
}
bool is_input(const entry_point& e) {
  return entry_points::is_input(entry_points::reach_of(e).operation);
}

// A double argument as the core operation receives it.
value received(entry_points::rounding r, double x) {
  if (r == entry_points::rounding::channel) return textnum::round_channel(x);
  return x;
}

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
    for (const arguments& args : check_cases::null_test_arguments(e)) {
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
    if (!check_cases::enumerated(e)) continue;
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

void check_live(checker& c) {
  const host::driver_description& d = c.description();
  if (d.live_channels("ea").empty() && d.live_channels("ead").empty()) return;
  c.begin("live");
  for (const std::string_view op : host::driver_description::live_inputs) {
    for (const std::int32_t channel : d.live_channels(op)) {
      // What a channel the driver does not define answers: the null core's.
      const copied_result undefined = copy_result(op == "ea" ? value{core::null::ea(channel)}
                                                             : value{core::null::ead(channel)});
      const arguments args{channel};
      if (!c.need({op}, describe(op, args))) break;
      bool answered = false;
      for (int attempt = 0; attempt < attempts && !answered; ++attempt)
        answered = !(c.run(op, args) == undefined);
      c.record(answered, describe(op, args) + " answers " + show_result(undefined) +
                             ", the undefined value, on a channel the description declares "
                             "live");
    }
  }
}

void check_twins(checker& c) {
  c.begin("twins");
  for (const entry_point& e : entry_points::all) {
    const entry_point* twin = check_cases::twin_of(e);
    if (twin == nullptr) continue;
    if (!c.need({e.name, twin->name}, std::string(e.name) + " against " + std::string(twin->name)))
      continue;
    for (const check_cases::twin_case& k : check_cases::twin_cases(e))
      c.agree(e.name, k.args, twin->name, k.args, k.channel);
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
  for (const check_cases::form_case& k : check_cases::double_form_cases()) {
    const entry_point* e = entry_points::find(family::plain, k.stem, form::double_);
    if (e == nullptr) continue;
    const entry_points::reach r = entry_points::reach_of(*e);
    arguments form_args(k.args.begin(), k.args.end());
    arguments core_args{received(r.channel, k.args[0])};
    if (k.args.size() == 2) core_args.push_back(received(r.value, k.args[1]));
    c.agree(e->name, form_args, core_of(e), core_args, std::nullopt, as_double);
  }
}

void check_text_forms(checker& c) {
  c.begin("text_forms");
  // Each text form against its core operation on the channel (and value)
  // its texts read.
  using check_cases::written;
  for (const check_cases::text_case& k : check_cases::text_form_cases()) {
    const written how = k.how;
    const entry_point* e = entry_points::find(k.f, k.stem, form::text);
    c.agree(name_of(k.f, k.stem, form::text), k.args, core_of(e), k.core_args, std::nullopt,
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
  for (const check_cases::call& t : check_cases::result_text_texts()) {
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
    for (const check_cases::call& n : check_cases::result_text_numbers()) {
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
  check_live(c);
  check_twins(c);
  check_double_forms(c);
  check_text_forms(c);
  check_result_text(c);
  check_conventions(c);
  return c.finish();
}

}  // namespace systemepc::probe
