// The entry points as a table that hosts and tests can walk: each one's
// name, family, stem, form and signature, made from the one list. In
// ascending byte order, so that a name's Windows ordinal is its index plus one.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace systemepc::entry_points {

// plain and std_ are stdcall on 32-bit Windows, c is cdecl; one convention
// everywhere else.
enum class family { plain, c, std_ };

// integer: int arguments; real: int channel, double value or result;
// double_: every argument and every number a double; text: every argument
// and the result a text; sole: the one form of a stem that has no others
// (titre, detail: no argument; calibration: a text), answering a text.
enum class form { integer, real, double_, text, sole };

// result_arguments; "text" is a const char* (NUL-terminated, Windows-1252).
enum class signature {
  int_int,               // int f(int)
  int_int_int,           // int f(int, int)
  double_int,            // double f(int)
  double_int_double,     // double f(int, double)
  double_double,         // double f(double)
  double_double_double,  // double f(double, double)
  text_void,             // const char* f(void)
  text_int,              // const char* f(int)
  text_double,           // const char* f(double)
  text_text,             // const char* f(const char*)
  text_text_text,        // const char* f(const char*, const char*)
};

constexpr std::string_view prefix(family f) {
  return f == family::plain ? "" : f == family::c ? "c" : "std";
}

// Analog stems end in 'a' and take "d" before "str"; binary ones do not.
constexpr std::string_view suffix(std::string_view stem, form f) {
  switch (f) {
    case form::integer:
    case form::sole:
      return "";
    case form::real:
      return "d";
    case form::double_:
      return "double";
    case form::text:
      return stem.ends_with('a') ? "dstr" : "str";
  }
  return "";
}

struct entry_point {
  std::string_view name;
  entry_points::family family;
  std::string_view stem;
  entry_points::form form;
  entry_points::signature signature;

  // The name without its family prefix: what the c, std and plain twins share.
  constexpr std::string_view operation() const { return name.substr(prefix(family).size()); }
};

inline constexpr entry_point all[] = {
#define SYSTEMEPC_ENTRY_POINT(name, family_, stem, form_, signature_) \
  {#name, family::family_, #stem, form::form_, signature::signature_},
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
};

inline constexpr std::size_t count = std::size(all);

// The argument and result kinds of a signature, for hosts that type their
// calls from this table.
enum class kind { integer, real, text };

struct parameter_list {
  int count;
  std::array<kind, 2> kinds;
};

constexpr parameter_list parameters(signature s) {
  switch (s) {
    case signature::int_int:
    case signature::double_int:
    case signature::text_int:
      return {1, {kind::integer, kind::integer}};
    case signature::int_int_int:
      return {2, {kind::integer, kind::integer}};
    case signature::double_int_double:
      return {2, {kind::integer, kind::real}};
    case signature::double_double:
    case signature::text_double:
      return {1, {kind::real, kind::real}};
    case signature::double_double_double:
      return {2, {kind::real, kind::real}};
    case signature::text_void:
      return {0, {kind::text, kind::text}};
    case signature::text_text:
      return {1, {kind::text, kind::text}};
    case signature::text_text_text:
      return {2, {kind::text, kind::text}};
  }
  return {0, {kind::text, kind::text}};
}

constexpr kind result_kind(signature s) {
  switch (s) {
    case signature::int_int:
    case signature::int_int_int:
      return kind::integer;
    case signature::double_int:
    case signature::double_int_double:
    case signature::double_double:
    case signature::double_double_double:
      return kind::real;
    default:
      return kind::text;
  }
}

// The bytes of arguments a stdcall callee removes: the @N of a decorated name.
constexpr int argument_bytes(signature s) {
  const parameter_list p = parameters(s);
  int bytes = 0;
  for (int i = 0; i < p.count; ++i)
    bytes += p.kinds[static_cast<std::size_t>(i)] == kind::real ? 8 : 4;
  return bytes;
}

// The entry point of that name, or null.
constexpr const entry_point* find(std::string_view name) {
  for (const entry_point& e : all) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// The member of a family for a stem and form, or null where the table has a gap.
constexpr const entry_point* find(family f, std::string_view stem, form fo) {
  for (const entry_point& e : all) {
    if (e.family == f && e.stem == stem && e.form == fo) return &e;
  }
  return nullptr;
}

// The entry point of an operation in a family, or null where the table has a gap.
constexpr const entry_point* find(family f, std::string_view operation) {
  for (const entry_point& e : all) {
    if (e.family == f && e.operation() == operation) return &e;
  }
  return nullptr;
}

constexpr std::size_t index_of(const entry_point& e) { return static_cast<std::size_t>(&e - all); }

// The list keeps its own rules: byte order, and every name spelled from its
// family, stem and form.
constexpr bool well_formed() {
  for (std::size_t i = 0; i < count; ++i) {
    const entry_point& e = all[i];
    const std::string_view p = prefix(e.family), s = suffix(e.stem, e.form);
    if (e.name.size() != p.size() + e.stem.size() + s.size() || !e.name.starts_with(p) ||
        e.name.substr(p.size(), e.stem.size()) != e.stem || !e.name.ends_with(s)) {
      return false;
    }
    if (i > 0 && !(all[i - 1].name < e.name)) return false;
  }
  return true;
}
static_assert(well_formed(), "entry_points.h: a name out of byte order or not made of its parts");

}  // namespace systemepc::entry_points
