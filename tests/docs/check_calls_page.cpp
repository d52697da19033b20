// Writes docs/reference/check-calls.md, the table of every call the
// conformance pass makes, from the pass's own tables (probe/check_cases.h):
// the argument lists, the names a row lists and the channels the pass sets
// come from them, the rest is the page's text.
//
//   check_calls_page               the page on standard output
//   check_calls_page --check PAGE  exit 1, saying how to rewrite PAGE, when
//                                  PAGE is not what it writes
//
// Each row stands for a set of entry points (a claim its first column
// makes): every entry point a group calls falls in exactly one row, and the
// calls of all the members of a row are the same, or the page is not
// written.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check_cases.h"
#include "entry_points/reach.h"

namespace {

using namespace systemepc;
namespace cases = probe::check_cases;
using cases::arguments;
using entry_points::entry_point;
using entry_points::family;
using entry_points::form;
using entry_points::kind;
using host::value;

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "check_calls_page: " << why << "\n";
  std::exit(2);
}

// How a number is shown: in the table's prose (typographic minus and
// infinity, the shortest double), the same with a double's ".0" kept (the
// groups whose point is the rounding of doubles), or as C writes it (in
// code: `sad(2, 1.5)`).
enum class style { prose, prose_point, code };

std::string typographic(std::string s) {
  std::string out;
  for (const char c : s) {
    if (c == '-')
      out += "\u2212";
    else
      out += c;
  }
  return out;
}

std::string integer(int i, style st) {
  const std::string s = std::to_string(i);
  return st == style::code ? s : typographic(s);
}

std::string real(double x, style st) {
  if (x != x) return "NaN";
  if (x == cases::inf) return st == style::code ? "INFINITY" : "+\u221e";
  if (x == -cases::inf) return st == style::code ? "-INFINITY" : "\u2212\u221e";
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
  if (error != std::errc()) fail("a double the page cannot write");
  std::string s(buffer, end);
  if (const std::size_t e = s.find("e+"); e != std::string::npos) s.erase(e + 1, 1);
  if (st != style::prose && s.find_first_of(".e") == std::string::npos) s += ".0";
  return st == style::code ? s : typographic(s);
}

std::string text(const char* t) {
  if (t == nullptr) return "null";
  return std::string("\"") + t + "\"";
}

std::string argument(const value& v, style st) {
  if (const auto* i = std::get_if<int>(&v)) return integer(*i, st);
  if (const auto* x = std::get_if<double>(&v)) return real(*x, st);
  return text(std::get<const char*>(v));
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator = ", ") {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) s += separator;
    s += parts[i];
  }
  return s;
}

// A call's arguments: one as it is, two as a pair.
std::string arguments_of(const arguments& args, style st) {
  std::vector<std::string> parts;
  for (const value& v : args) parts.push_back(argument(v, st));
  if (args.size() == 1) return parts[0];
  std::string pair(1, '(');
  pair += joined(parts);
  pair += ')';
  return pair;
}

std::string list(const std::vector<arguments>& calls, style st) {
  std::vector<std::string> parts;
  for (const arguments& a : calls) parts.push_back(arguments_of(a, st));
  return joined(parts);
}

// Ints with each run of three or more that does not cross from the
// negatives to 0 written "0 to 9".
std::string channels(const std::vector<arguments>& calls) {
  std::vector<int> all;
  for (const arguments& a : calls) {
    if (a.size() != 1 || !std::holds_alternative<int>(a[0])) fail("a channel list of non-ints");
    all.push_back(std::get<int>(a[0]));
  }
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i;
    while (j + 1 < all.size() && all[j] != cases::int_max && all[j + 1] == all[j] + 1 &&
           all[j + 1] != 0)
      ++j;
    if (j - i >= 2) {
      parts.push_back(integer(all[i], style::prose) + " to " + integer(all[j], style::prose));
    } else {
      for (std::size_t k = i; k <= j; ++k) parts.push_back(integer(all[k], style::prose));
    }
    i = j + 1;
  }
  return joined(parts);
}

// "a, b or c"
std::string alternatives(const std::vector<std::string>& parts) {
  if (parts.size() < 2) return joined(parts);
  std::vector<std::string> head(parts.begin(), parts.end() - 1);
  return joined(head) + " or " + parts.back();
}
// "a, b and c"
std::string conjunction(const std::vector<std::string>& parts) {
  if (parts.size() < 2) return joined(parts);
  std::vector<std::string> head(parts.begin(), parts.end() - 1);
  return joined(head) + " and " + parts.back();
}

std::string in_words(long n) {
  static const char* const words[] = {"zero", "one",   "two",   "three", "four", "five",
                                      "six",  "seven", "eight", "nine",  "ten"};
  return n >= 0 && n <= 10 ? words[n] : std::to_string(n);
}

std::string code(std::string_view name) {
  std::string s(1, '`');
  s += name;
  s += '`';
  return s;
}

std::string codes(const std::vector<std::string_view>& names) {
  std::vector<std::string> parts;
  for (std::string_view n : names) parts.push_back(code(n));
  return joined(parts);
}

bool equal(const arguments& a, const arguments& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].index() != b[i].index()) return false;
    if (const auto* x = std::get_if<double>(&a[i])) {
      const double y = std::get<double>(b[i]);
      if (!(*x == y || (*x != *x && y != y)) || std::signbit(*x) != std::signbit(y)) return false;
    } else if (const auto* t = std::get_if<const char*>(&a[i])) {
      const char* u = std::get<const char*>(b[i]);
      if ((*t == nullptr) != (u == nullptr) || (*t != nullptr && std::string_view(*t) != u))
        return false;
    } else if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

bool equal(const std::vector<arguments>& a, const std::vector<arguments>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](const arguments& x, const arguments& y) { return equal(x, y); });
}

// A row of a group: which entry points it stands for, and what it shows of
// them and of their calls.
struct row {
  std::function<bool(const entry_point&)> member;
  std::function<std::string(const std::vector<const entry_point*>&)> entry_points;
  std::function<std::string(const std::vector<arguments>&)> arguments;
};

// A row of the table; an empty cell is written "| |".
std::string table_row(std::string_view group, std::string_view entry_points,
                      std::string_view arguments) {
  std::string s;
  for (const std::string_view cell : {group, entry_points, arguments}) {
    s += "| ";
    if (!cell.empty()) s += std::string(cell) + " ";
  }
  return s + "|\n";
}

// A row's two last columns.
using cells = std::pair<std::string, std::string>;

// The rows of a group whose calls are the same for the members of a row:
// each entry point the group calls (those calls_of answers for) lands in
// exactly one row.
std::vector<cells> rows(
    std::string_view group, const std::vector<row>& all,
    const std::function<std::optional<std::vector<arguments>>(const entry_point&)>& calls_of) {
  std::vector<std::vector<const entry_point*>> members(all.size());
  std::vector<std::vector<arguments>> calls(all.size());
  // The tables no longer fit the page's rows: the rows here change with them.
  const auto fault = [group](const std::string& why) {
    fail(std::string(group) + ": " + why +
         " (the rows of tests/docs/check_calls_page.cpp no "
         "longer fit the pass's tables)");
  };
  for (const entry_point& e : entry_points::all) {
    const std::optional<std::vector<arguments>> made = calls_of(e);
    if (!made) continue;
    std::optional<std::size_t> in;
    for (std::size_t r = 0; r < all.size(); ++r) {
      if (!all[r].member(e)) continue;
      if (in) fault(std::string(e.name) + " is in two rows");
      in = r;
    }
    if (!in) fault(std::string(e.name) + " is in no row of the page");
    if (members[*in].empty()) {
      calls[*in] = *made;
    } else if (!equal(calls[*in], *made)) {
      fault(std::string(e.name) + " is called otherwise than " +
            std::string(members[*in].front()->name) + ", in the same row of the page");
    }
    members[*in].push_back(&e);
  }
  std::vector<cells> out;
  for (std::size_t r = 0; r < all.size(); ++r) {
    if (members[r].empty()) fault("a row of the page stands for nothing");
    out.emplace_back(all[r].entry_points(members[r]), all[r].arguments(calls[r]));
  }
  return out;
}

// A group's rows, its name in the first.
std::string table(std::string_view group, const std::vector<cells>& all) {
  std::string s;
  for (const auto& [entry_points, arguments] : all)
    s += table_row(s.empty() ? group : "", entry_points, arguments);
  return s;
}

// The distinct names without their family prefix, in the list's order.
std::vector<std::string_view> operations(const std::vector<const entry_point*>& members) {
  std::vector<std::string_view> names;
  for (const entry_point* e : members) {
    if (std::find(names.begin(), names.end(), e->operation()) == names.end())
      names.push_back(e->operation());
  }
  return names;
}

// The members' names, by stem and then family (c before std).
std::vector<std::string_view> names_by_stem(std::vector<const entry_point*> members) {
  std::stable_sort(members.begin(), members.end(), [](const entry_point* a, const entry_point* b) {
    return a->stem != b->stem ? a->stem < b->stem : a->family < b->family;
  });
  std::vector<std::string_view> names;
  for (const entry_point* e : members) names.push_back(e->name);
  return names;
}

bool name_operation(const entry_point& e) { return e.stem.starts_with('n'); }
bool one_of(std::string_view stem, std::initializer_list<std::string_view> stems) {
  return std::find(stems.begin(), stems.end(), stem) != stems.end();
}
bool takes(const entry_point& e, std::initializer_list<kind> kinds) {
  const entry_points::parameter_list p = entry_points::parameters(e.signature);
  if (static_cast<std::size_t>(p.count) != kinds.size()) return false;
  return std::equal(kinds.begin(), kinds.end(), p.kinds.begin());
}

// Labels written as they stand.
auto fixed(std::string label) {
  return [label](const std::vector<const entry_point*>&) { return label; };
}

std::vector<arguments> plain(const std::vector<cases::twin_case>& twins) {
  std::vector<arguments> all;
  for (const cases::twin_case& t : twins) all.push_back(t.args);
  return all;
}

std::string not_null_rows() {
  const auto shown = [](style st) {
    return [st](const std::vector<arguments>& calls) { return list(calls, st); };
  };
  const std::vector<row> all = {
      {[](const entry_point& e) {
         return name_operation(e) && (e.form == form::integer || e.form == form::real);
       },
       fixed("name operations, integer and real forms, every family"),
       [](const std::vector<arguments>& calls) { return "channels " + channels(calls); }},
      {[](const entry_point& e) { return name_operation(e) && e.form == form::double_; },
       fixed("name operations, double forms"), shown(style::prose)},
      {[](const entry_point& e) {
         return e.form == form::text && (one_of(e.stem, {"ea", "eb"}) || name_operation(e));
       },
       fixed("text forms of `ead`, `eb` and the names"), shown(style::prose)},
      // A channel text and a value text: every channel with every value.
      {[](const entry_point& e) {
         return e.form == form::text && one_of(e.stem, {"sa", "sb"});
       },
       [](const std::vector<const entry_point*>& members) { return codes(names_by_stem(members)); },
       [](const std::vector<arguments>& calls) {
         std::vector<const char*> channels, values;
         const auto add = [](std::vector<const char*>& to, const char* t) {
           for (const char* u : to) {
             if (equal({u}, {t})) return;
           }
           to.push_back(t);
         };
         for (const arguments& a : calls) {
           add(channels, std::get<const char*>(a[0]));
           add(values, std::get<const char*>(a[1]));
         }
         if (calls.size() != channels.size() * values.size())
           fail("not_null: the text setters' calls are not every channel with every value");
         for (std::size_t i = 0; i < calls.size(); ++i) {
           if (!equal(calls[i], {channels[i / values.size()], values[i % values.size()]}))
             fail("not_null: the text setters' calls are not every channel with every value");
         }
         std::vector<std::string> c, v;
         for (const char* t : channels) c.push_back(text(t));
         for (const char* t : values) v.push_back(text(t));
         return "channel " + alternatives(c) + ", each with value " + joined(v);
       }},
      {[](const entry_point& e) {
         return one_of(e.stem, {"titre", "detail"});
       },
       fixed("`titre`, `detail`, their `c` and `std` names"),
       [](const std::vector<arguments>& calls) {
         if (calls.size() != 1 || !calls[0].empty()) fail("not_null: titre called with arguments");
         return std::string("none");
       }},
      {[](const entry_point& e) { return e.stem == "calibration"; },
       fixed("the three calibrations"), shown(style::prose)},
  };
  return table("not_null", rows("not_null", all,
                                [](const entry_point& e) -> std::optional<std::vector<arguments>> {
                                  if (entry_points::result_kind(e.signature) != kind::text)
                                    return std::nullopt;
                                  return cases::null_test_arguments(e);
                                }));
}

std::string twins_rows() {
  const auto shown = [](style st) {
    return [st](const std::vector<arguments>& calls) { return list(calls, st); };
  };
  const auto listed = [](const std::vector<const entry_point*>& members) {
    return codes(operations(members));
  };
  const std::vector<row> all = {
      {[](const entry_point& e) { return takes(e, {kind::integer}); },
       [](const std::vector<const entry_point*>& members) {
         std::vector<std::string_view> names;
         bool with_names = false;
         for (std::string_view n : operations(members)) {
           if (n.starts_with('n'))
             with_names = true;
           else
             names.push_back(n);
         }
         return "one `int` (" + codes(names) + (with_names ? ", the names" : "") + ")";
       },
       shown(style::prose)},
      {[](const entry_point& e) {
         return takes(e, {kind::real}) && entry_points::result_kind(e.signature) != kind::text;
       },
       [listed](const std::vector<const entry_point*>& members) {
         return "one `double` (" + listed(members) + ")";
       },
       shown(style::prose)},
      {[](const entry_point& e) {
         return takes(e, {kind::real}) && entry_points::result_kind(e.signature) == kind::text;
       },
       fixed("one `double` (the names' double forms)"), shown(style::prose)},
      {[](const entry_point& e) { return takes(e, {kind::text}) && e.stem != "calibration"; },
       fixed("one text (text forms of `ead`, `eb` and the names)"), shown(style::prose)},
      {[](const entry_point& e) {
         return takes(e, {kind::integer, kind::integer});
       },
       listed, shown(style::prose)},
      {[](const entry_point& e) {
         return takes(e, {kind::integer, kind::real});
       },
       listed, shown(style::prose_point)},
      {[](const entry_point& e) {
         return takes(e, {kind::real, kind::real});
       },
       listed, shown(style::prose_point)},
      {[](const entry_point& e) {
         return takes(e, {kind::text, kind::text});
       },
       listed, shown(style::prose)},
      {[](const entry_point& e) { return takes(e, {}); },
       fixed("`titre`, `detail` (`std` against unprefixed)"),
       [](const std::vector<arguments>& calls) {
         if (calls.size() != 1 || !calls[0].empty()) fail("twins: titre called with arguments");
         return std::string("none");
       }},
      {[](const entry_point& e) { return e.stem == "calibration"; }, fixed("calibration"),
       shown(style::prose)},
  };
  std::vector<cells> found =
      rows("twins", all, [](const entry_point& e) -> std::optional<std::vector<arguments>> {
        if (cases::twin_of(e) == nullptr) return std::nullopt;
        return plain(cases::twin_cases(e));
      });
  // The identification and the calibrations (the last two rows) share one.
  const cells calibration = found.back();
  found.pop_back();
  found.back().first += "; " + calibration.first;
  found.back().second += "; " + calibration.second;
  found.insert(found.begin(), {"each `c` and `std` name and its unprefixed twin (`c` against "
                               "`std` where there is none), with the same arguments:",
                               ""});
  return table("twins", found);
}

std::string double_forms_rows() {
  // Each stem's cases in the table's order: the inputs and outputs a row
  // each, the read-backs and names one row between them.
  std::vector<std::string_view> stems;
  std::map<std::string_view, std::vector<arguments>> calls;
  for (const cases::form_case& k : cases::double_form_cases()) {
    if (entry_points::find(family::plain, k.stem, form::double_) == nullptr)
      fail(std::string("double_forms: no double form of ") + k.stem);
    if (!calls.contains(k.stem)) stems.push_back(k.stem);
    calls[k.stem].push_back(arguments(k.args.begin(), k.args.end()));
  }
  std::string s;
  std::vector<std::string_view> others;
  std::vector<std::string> other_calls;
  for (std::string_view stem : stems) {
    const entry_point* e = entry_points::find(family::plain, stem, form::double_);
    const entry_points::operation op = entry_points::reach_of(*e).operation;
    if (entry_points::is_input(op) || entry_points::is_output(op)) {
      s += table_row(s.empty() ? "double_forms" : "",
                     code(e->name) + " against " + code(cases::core_of(e)),
                     list(calls[stem], style::prose_point));
    } else {
      others.push_back(e->name);
      other_calls.push_back(list(calls[stem], style::prose_point));
    }
  }
  if (!others.empty()) s += table_row("", codes(others), joined(other_calls, "; "));
  return s;
}

std::string text_forms_rows() {
  // Each stem's cases: the c name's, then the std name's.
  std::vector<std::string_view> stems;
  std::map<std::string_view, std::map<family, std::vector<arguments>>> calls;
  for (const cases::text_case& k : cases::text_form_cases()) {
    if (k.f == family::plain) fail("text_forms: a case of an unprefixed text form");
    if (!calls.contains(k.stem)) stems.push_back(k.stem);
    calls[k.stem][k.f].push_back(k.args);
  }
  std::string s;
  for (std::string_view stem : stems) {
    std::vector<std::string_view> names;
    std::vector<std::string> lists;
    for (const family f : {family::c, family::std_}) {
      if (!calls[stem].contains(f)) continue;
      names.push_back(cases::name_of(f, stem, form::text));
      lists.push_back(list(calls[stem][f], style::prose));
    }
    const entry_point* e = entry_points::find(names.front());
    s += table_row(s.empty() ? "text_forms (the `c` name's texts; the `std` name's)" : "",
                   codes(names) + " against " + code(cases::core_of(e)), joined(lists, "; "));
  }
  return s;
}

std::string call_of(const cases::call& c) {
  std::vector<std::string> parts;
  for (const value& v : c.args) parts.push_back(argument(v, style::code));
  return code(std::string(cases::name_of(c.f, c.stem, c.fo)) + "(" + joined(parts) + ")");
}

std::string result_text_row() {
  std::vector<std::string> texts, numbers;
  for (const cases::call& c : cases::result_text_texts()) texts.push_back(call_of(c));
  for (const cases::call& c : cases::result_text_numbers()) numbers.push_back(call_of(c));
  return table_row("result_text", "a text from " + joined(texts) + ", each followed by",
                   joined(numbers));
}

std::string enumerable_row() {
  std::vector<std::string_view> names;
  for (const entry_point& e : entry_points::all) {
    if (cases::enumerated(e)) names.push_back(e.name);
  }
  return table_row("enumerable", codes(names),
                   "0, 1, 2\u2026 up to the first empty name (" +
                       std::to_string(cases::name_cap - 1) + " at most)");
}

// The channels each output operation is set on, by every group but the
// conventions', as the pass reads a call's channel.
std::map<entry_points::operation, std::set<int>> set_channels() {
  std::map<entry_points::operation, std::set<int>> set;
  const auto made = [&set](std::string_view name, const arguments& args) {
    const entry_point* e = entry_points::find(name);
    if (e == nullptr) fail("a call of " + std::string(name) + ", which is not listed");
    const entry_points::operation op = entry_points::reach_of(*e).operation;
    if (!entry_points::is_output(op)) return;
    if (const std::optional<int> channel = cases::channel_of(args)) set[op].insert(*channel);
  };
  for (const entry_point& e : entry_points::all) {
    if (entry_points::result_kind(e.signature) == kind::text) {
      for (const arguments& a : cases::null_test_arguments(e)) made(e.name, a);
    }
    if (const entry_point* twin = cases::twin_of(e)) {
      for (const cases::twin_case& t : cases::twin_cases(e)) {
        made(e.name, t.args);
        made(twin->name, t.args);
      }
    }
  }
  for (const cases::form_case& k : cases::double_form_cases()) {
    const entry_point* e = entry_points::find(family::plain, k.stem, form::double_);
    const arguments args(k.args.begin(), k.args.end());
    // Its core operation receives the same channel, rounded as the form
    // rounds it.
    made(e->name, args);
  }
  for (const cases::text_case& k : cases::text_form_cases()) {
    made(cases::name_of(k.f, k.stem, form::text), k.args);
    made(cases::core_of(entry_points::find(k.f, k.stem, form::text)), k.core_args);
  }
  for (const cases::call& c : cases::result_text_texts())
    made(cases::name_of(c.f, c.stem, c.fo), c.args);
  for (const cases::call& c : cases::result_text_numbers())
    made(cases::name_of(c.f, c.stem, c.fo), c.args);
  return set;
}

std::string wrapped(const std::string& paragraph, std::size_t width = 100) {
  std::istringstream words(paragraph);
  std::string out, line, word;
  // Width counts characters, not bytes (UTF-8 continuation bytes left out).
  const auto length = [](const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  while (words >> word) {
    if (!line.empty() && length(line) + 1 + length(word) > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line + "\n";
}

std::string page() {
  const std::string nine = std::to_string(cases::preferred_channel);
  std::string s =
      "*Generated from the conformance pass's own tables of calls "
      "(`frame/probe/check_cases.cpp`) by `tests/docs/check_calls_page.cpp`: do not edit; "
      "regenerate with "
      "`out/linux/bin/check_calls_page > docs/reference/check-calls.md`.*\n\n"
      "# Every call the conformance pass makes\n\n";
  s += wrapped(
      "What `systemepc-probe --check` calls, group by group. Reads are always made; each call "
      "that sets an output (a form of `sa`, `sad` or `sb`) is made only on a channel the "
      "description lets the pass set, and each of `calibration`, `ccalibration` and "
      "`stdcalibration` only under `calibration returns`. The values are arbitrary; the channels "
      "below are those the core operation receives, after the form's rounding.");
  s += "\n| Group | Entry points | Arguments |\n|---|---|---|\n";
  s += table_row(
      "resolve, undecorated",
      "all " + std::to_string(entry_points::count) + " (and `name@N`, `_name@N` on Windows)",
      "looked up, not called");
  s += not_null_rows();
  s += enumerable_row();
  s += table_row("live (with `live` lines)", "`ea`, `ead`",
                 "each channel of the description's `live` lines, up to " +
                     in_words(cases::attempts) + " times");
  s += twins_rows();
  s += double_forms_rows();
  s += text_forms_rows();
  s += result_text_row();
  s +=
      table_row("conventions (32-bit Windows)", "each entry point that takes arguments, once",
                "channel " + nine + ", value " + nine + " (as a text \"" + nine +
                    "\"); a setter on the channel nearest " + nine + " it may set, or not checked");

  std::vector<std::string> outputs;
  for (const auto& [op, channels] : set_channels()) {
    std::vector<std::string> numbers;
    for (const int c : channels) numbers.push_back(integer(c, style::prose));
    outputs.push_back(code(entry_points::name(op)) + (outputs.empty() ? " on channels " : " on ") +
                      conjunction(numbers));
  }
  if (outputs.empty()) fail("no group sets an output");
  s += "\n";
  s += wrapped("Each comparison calls both sides up to " + in_words(cases::attempts) +
               " times, and the reference up to " + in_words(static_cast<long>(cases::readings)) +
               " times in all. So, with a description that lets it, the pass sets " +
               joined(outputs) +
               ", and on 32-bit Windows each setter once more on its channel "
               "nearest " +
               nine +
               "; it lists the ones its description kept it from (\"not set \u2026 : sad 0; sb "
               "0\" for this driver). Without a description it sets none of them. Before "
               "running it against a connected instrument, write the description first: `set` "
               "only the outputs that may take any value, `never` the ones that move something, "
               "`moving` the inputs that do.");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string written = page();
  if (argc == 1) {
    std::fwrite(written.data(), 1, written.size(), stdout);
    return 0;
  }
  if (argc != 3 || std::string_view(argv[1]) != "--check") {
    std::cerr << "usage: check_calls_page [--check PAGE]\n";
    return 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  const std::string committed((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
  if (committed == written) return 0;
  // The first line that differs, and how to write the page again.
  std::istringstream a(committed), b(written);
  std::string x, y;
  int line = 0;
  while (true) {
    ++line;
    const bool more_a = static_cast<bool>(std::getline(a, x));
    const bool more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) break;
    if (!more_a || !more_b || x != y) {
      std::cerr << argv[2] << ":" << line << ": not what the conformance pass's tables give\n"
                << "  page:      " << (more_a ? x : "(end of file)") << "\n"
                << "  generated: " << (more_b ? y : "(end of file)") << "\n";
      break;
    }
  }
  std::cerr << "regenerate it with: " << argv[0] << " > " << argv[2] << "\n";
  return 1;
}
