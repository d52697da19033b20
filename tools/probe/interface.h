// The driver interface as a host sees it: the 99 entry points, each with its
// family (calling convention), its operation and its signature. In ascending
// byte order, so that a name's ordinal on Windows is its index plus one.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace systemepc::interface {

// plain and std_ are stdcall on 32-bit Windows, c is cdecl; one convention
// everywhere else.
enum class family { plain, c, std_ };

// result_arguments; "text" is a const char* (NUL-terminated, Windows-1252).
enum class signature {
  // A new enumerator needs its own case in parameters, and one in result_kind when its result is
  // not text. The conformance pass also switches over these values to choose its test arguments.
  int_int,               // int f(int)
  int_int_int,           // int f(int, int)
  double_int,            // double f(int)
  // The one signature whose two arguments differ in kind, so their order matters: the int channel
  // comes first, then the real value.
  double_int_double,     // double f(int, double)
  double_double,         // double f(double)
  double_double_double,  // double f(double, double)
  text_void,             // const char* f(void)
  text_int,              // const char* f(int)
  text_double,           // const char* f(double)
  // The argument may be null: the conformance pass calls these forms with nullptr and, calibration
  // apart, still expects a text that is not null.
  text_text,             // const char* f(const char*)
  text_text_text,        // const char* f(const char*, const char*)
};

// One row of the table. The string views point at literals, so a copied row stays valid, but only
// a row inside entry_points has an index.
struct entry_point {
  std::string_view name;
  // The type is qualified because the member takes the same name, which would otherwise change
  // meaning within the struct.
  interface::family family;
  // Stored rather than cut from the name, since a leading c does not prove a prefix: "calibration"
  // is a plain name, while "ccalibration" is its c twin. Rows of different families that share
  // this text are compared with each other by check_twins.
  std::string_view operation;  // the name without its family prefix
  // Must match the real function exactly, as a call through a pointer of another type is undefined
  // behaviour.
  interface::signature signature;
};

// Position carries meaning here: "calibration" is index 0 and ordinal 1, "titre" index 98 and
// ordinal 99, so a row added or moved shifts the ordinals after it. The size is explicit: a row
// too many does not compile, while a missing one leaves an empty name at the end. The plain family
// has no "sb" and none of the forms ending in "str"; c and std_ have both. Being inline, the array
// is one object for the whole program, so row pointers can pass between source files.
inline constexpr std::array<entry_point, 99> entry_points = {{
    {"calibration", family::plain, "calibration", signature::text_text},
    {"ccalibration", family::c, "calibration", signature::text_text},
    {"cdetail", family::c, "detail", signature::text_void},
    {"cea", family::c, "ea", signature::int_int},
    {"cead", family::c, "ead", signature::double_int},
    {"ceadouble", family::c, "eadouble", signature::double_double},
    {"ceadstr", family::c, "eadstr", signature::text_text},
    {"ceb", family::c, "eb", signature::int_int},
    {"cebdouble", family::c, "ebdouble", signature::double_double},
    {"cebstr", family::c, "ebstr", signature::text_text},
    {"cnea", family::c, "nea", signature::text_int},
    {"cnead", family::c, "nead", signature::text_int},
    {"cneadouble", family::c, "neadouble", signature::text_double},
    {"cneadstr", family::c, "neadstr", signature::text_text},
    {"cneb", family::c, "neb", signature::text_int},
    {"cnebdouble", family::c, "nebdouble", signature::text_double},
    {"cnebstr", family::c, "nebstr", signature::text_text},
    {"cnsa", family::c, "nsa", signature::text_int},
    {"cnsad", family::c, "nsad", signature::text_int},
    {"cnsadouble", family::c, "nsadouble", signature::text_double},
    {"cnsadstr", family::c, "nsadstr", signature::text_text},
    {"cnsb", family::c, "nsb", signature::text_int},
    {"cnsbdouble", family::c, "nsbdouble", signature::text_double},
    {"cnsbstr", family::c, "nsbstr", signature::text_text},
    {"crsa", family::c, "rsa", signature::int_int},
    {"crsad", family::c, "rsad", signature::double_int},
    {"crsadouble", family::c, "rsadouble", signature::double_double},
    {"crsb", family::c, "rsb", signature::int_int},
    {"crsbdouble", family::c, "rsbdouble", signature::double_double},
    {"csa", family::c, "sa", signature::int_int_int},
    {"csad", family::c, "sad", signature::double_int_double},
    {"csadouble", family::c, "sadouble", signature::double_double_double},
    {"csadstr", family::c, "sadstr", signature::text_text_text},
    {"csb", family::c, "sb", signature::int_int_int},
    {"csbdouble", family::c, "sbdouble", signature::double_double_double},
    {"csbstr", family::c, "sbstr", signature::text_text_text},
    {"ctitre", family::c, "titre", signature::text_void},
    {"detail", family::plain, "detail", signature::text_void},
    {"ea", family::plain, "ea", signature::int_int},
    {"ead", family::plain, "ead", signature::double_int},
    {"eadouble", family::plain, "eadouble", signature::double_double},
    {"eb", family::plain, "eb", signature::int_int},
    {"ebdouble", family::plain, "ebdouble", signature::double_double},
    {"nea", family::plain, "nea", signature::text_int},
    {"nead", family::plain, "nead", signature::text_int},
    {"neadouble", family::plain, "neadouble", signature::text_double},
    {"neb", family::plain, "neb", signature::text_int},
    {"nebdouble", family::plain, "nebdouble", signature::text_double},
    {"nsa", family::plain, "nsa", signature::text_int},
    {"nsad", family::plain, "nsad", signature::text_int},
    {"nsadouble", family::plain, "nsadouble", signature::text_double},
    {"nsb", family::plain, "nsb", signature::text_int},
    {"nsbdouble", family::plain, "nsbdouble", signature::text_double},
    {"rsa", family::plain, "rsa", signature::int_int},
    {"rsad", family::plain, "rsad", signature::double_int},
    {"rsadouble", family::plain, "rsadouble", signature::double_double},
    {"rsb", family::plain, "rsb", signature::int_int},
    {"rsbdouble", family::plain, "rsbdouble", signature::double_double},
    {"sa", family::plain, "sa", signature::int_int_int},
    {"sad", family::plain, "sad", signature::double_int_double},
    {"sadouble", family::plain, "sadouble", signature::double_double_double},
    {"sbdouble", family::plain, "sbdouble", signature::double_double_double},
    {"stdcalibration", family::std_, "calibration", signature::text_text},
    {"stddetail", family::std_, "detail", signature::text_void},
    {"stdea", family::std_, "ea", signature::int_int},
    {"stdead", family::std_, "ead", signature::double_int},
    {"stdeadouble", family::std_, "eadouble", signature::double_double},
    {"stdeadstr", family::std_, "eadstr", signature::text_text},
    {"stdeb", family::std_, "eb", signature::int_int},
    {"stdebdouble", family::std_, "ebdouble", signature::double_double},
    {"stdebstr", family::std_, "ebstr", signature::text_text},
    {"stdnea", family::std_, "nea", signature::text_int},
    {"stdnead", family::std_, "nead", signature::text_int},
    {"stdneadouble", family::std_, "neadouble", signature::text_double},
    {"stdneadstr", family::std_, "neadstr", signature::text_text},
    {"stdneb", family::std_, "neb", signature::text_int},
    {"stdnebdouble", family::std_, "nebdouble", signature::text_double},
    {"stdnebstr", family::std_, "nebstr", signature::text_text},
    {"stdnsa", family::std_, "nsa", signature::text_int},
    {"stdnsad", family::std_, "nsad", signature::text_int},
    {"stdnsadouble", family::std_, "nsadouble", signature::text_double},
    {"stdnsadstr", family::std_, "nsadstr", signature::text_text},
    {"stdnsb", family::std_, "nsb", signature::text_int},
    {"stdnsbdouble", family::std_, "nsbdouble", signature::text_double},
    {"stdnsbstr", family::std_, "nsbstr", signature::text_text},
    {"stdrsa", family::std_, "rsa", signature::int_int},
    {"stdrsad", family::std_, "rsad", signature::double_int},
    {"stdrsadouble", family::std_, "rsadouble", signature::double_double},
    {"stdrsb", family::std_, "rsb", signature::int_int},
    {"stdrsbdouble", family::std_, "rsbdouble", signature::double_double},
    {"stdsa", family::std_, "sa", signature::int_int_int},
    {"stdsad", family::std_, "sad", signature::double_int_double},
    {"stdsadouble", family::std_, "sadouble", signature::double_double_double},
    {"stdsadstr", family::std_, "sadstr", signature::text_text_text},
    {"stdsb", family::std_, "sb", signature::int_int_int},
    {"stdsbdouble", family::std_, "sbdouble", signature::double_double_double},
    {"stdsbstr", family::std_, "sbstr", signature::text_text_text},
    {"stdtitre", family::std_, "titre", signature::text_void},
    {"titre", family::plain, "titre", signature::text_void},
}};

// The argument and result kinds of a signature, for hosts that type their
// calls from this table.
enum class kind { integer, real, text };

// The argument kinds of one signature, in call order. Only the first count entries of kinds mean
// anything; the rest are filler.
struct parameter_list {
  int count;
  std::array<kind, 2> kinds;
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// signature added without a case.
constexpr parameter_list parameters(signature s) {
  switch (s) {
    case signature::int_int:
      return {1, {kind::integer, kind::integer}};
    case signature::int_int_int:
      return {2, {kind::integer, kind::integer}};
    case signature::double_int:
      return {1, {kind::integer, kind::integer}};
    case signature::double_int_double:
      return {2, {kind::integer, kind::real}};
    case signature::double_double:
      return {1, {kind::real, kind::real}};
    case signature::double_double_double:
      return {2, {kind::real, kind::real}};
    case signature::text_void:
      // With a count of 0 both kinds are filler, and argument_bytes gives 0.
      return {0, {kind::text, kind::text}};
    case signature::text_int:
      return {1, {kind::integer, kind::integer}};
    case signature::text_double:
      return {1, {kind::real, kind::real}};
    case signature::text_text:
      return {1, {kind::text, kind::text}};
    case signature::text_text_text:
      return {2, {kind::text, kind::text}};
  }
  // Reached only by a value that matches no case above; it is then treated as taking no arguments.
  return {0, {kind::text, kind::text}};
}

// Follows the first word of the enumerator's name. check_not_null uses it to pick the entry points
// whose result is a text.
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
    // Covers the five text signatures. A new signature with a number as its result needs a case
    // above, or it would be taken for text.
    default:
      return kind::text;
  }
}

// The bytes of arguments a stdcall callee removes: the @N of a decorated name.
constexpr int argument_bytes(signature s) {
  // The signature alone decides, not the family, so a c name gets the same number as its std twin.
  const parameter_list p = parameters(s);
  int bytes = 0;
  // The bound is count and not the array size, or filler would be added: int_int would give 8
  // instead of 4. A real takes 8 bytes, an int or a 32-bit pointer 4, so double_int_double gives 4
  // + 8 = 12 and the decorated forms of "sad" are sad@12 and _sad@12.
  for (int i = 0; i < p.count; ++i)
    bytes += p.kinds[static_cast<std::size_t>(i)] == kind::real ? 8 : 4;
  return bytes;
}

// The entry point of that name, or null.
constexpr const entry_point* find(std::string_view name) {
  // Iterating by reference matters: the address returned must be that of the row in the table,
  // which index_of relies on, not that of a loop copy.
  for (const entry_point& e : entry_points) {
    // The match is exact and case-sensitive, and no name occurs twice, so the first hit is the
    // only one.
    if (e.name == name) return &e;
  }
  // Callers that dereference the result directly, as checker::run does, must pass a name from the
  // table.
  return nullptr;
}

// The argument must be a row of entry_points itself, such as one reached through find. For a copy
// the pointer subtraction would be undefined.
constexpr std::size_t index_of(const entry_point& e) {
  return static_cast<std::size_t>(&e - entry_points.data());
}

// The entry point of an operation in a family, or null where the table has a gap.
constexpr const entry_point* find(interface::family f, std::string_view operation) {
  // The operation is given without its prefix: family c with "ead" finds "cead", while "cead" as
  // the operation finds nothing. Each pair of family and operation occurs at most once.
  for (const entry_point& e : entry_points) {
    if (e.family == f && e.operation == operation) return &e;
  }
  // A normal outcome, not an error: plain with "sb" ends here, and check_twins then compares "csb"
  // with "stdsb" instead.
  return nullptr;
}

}  // namespace systemepc::interface
