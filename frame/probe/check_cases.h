// The calls the conformance pass (check.cpp) makes, group by group: its
// tables of cases and the selections of entry points they apply to. The
// pass makes them; docs/reference/check-calls.md lists them, written from
// these same tables (tests/docs/check_calls_page.cpp).
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/value.h"
#include "entry_points/table.h"

namespace systemepc::probe::check_cases {

using host::value;
using arguments = std::vector<value>;

inline constexpr int int_min = std::numeric_limits<int>::min();
inline constexpr int int_max = std::numeric_limits<int>::max();
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// The channels the enumerable group asks each name operation for: 0 up to
// name_cap - 1.
inline constexpr int name_cap = 64;
// How many times two answers are compared until they agree (and a live
// channel read).
inline constexpr int attempts = 3;
// Readings of a reference that kept disagreeing, to tell whether it moves.
inline constexpr std::size_t readings = 8;
// The channel a conventions call on a setter prefers, where it may set it.
inline constexpr int preferred_channel = 9;

// The channel a call's first argument reaches where it is sure: an int as
// it is, a double by the double forms' rounding, a text only when it is a
// decimal int that the real and the integer readings of the text forms both
// take as it is (within single precision's exact integers).
std::optional<int> channel_of(const arguments& args);

// The member of a family for a stem and form, by name (empty where there is
// none); the stems are the core operations' names.
std::string_view name_of(entry_points::family f, std::string_view stem, entry_points::form fo);

// The name of the entry point that is the core operation an entry point
// reaches (the real form of an analog stem, the integer form of a binary
// one; sb has no unprefixed name: its std twin stands in).
std::string_view core_of(const entry_points::entry_point* e);

// not_null: the calls of each entry point that answers a text (wide ranges
// of channels, odd channel texts, null arguments).
std::vector<arguments> null_test_arguments(const entry_points::entry_point& e);

// enumerable: the name operations asked for channels 0, 1, 2... (the
// unprefixed integer and real forms).
bool enumerated(const entry_points::entry_point& e);

// twins: what an entry point is compared with (its unprefixed twin, its
// std one for a c name without one), or null when it is not compared from
// its side.
const entry_points::entry_point* twin_of(const entry_points::entry_point& e);

// A call of the twins group, with the channel it reaches where the text it
// passes does not say it plainly ("$1": channel 0 read as a real, 1 as an
// integer).
struct twin_case {
  arguments args;
  std::optional<int> channel;
};
// The twins group's calls of each signature: the same channels for every
// driver; the description decides which setter calls are made.
std::vector<twin_case> twin_cases(const entry_points::entry_point& e);

// double_forms: the unprefixed double form of a stem, against its core
// operation on the rounded channel (and for sb the rounded value).
struct form_case {
  const char* stem;
  std::vector<double> args;
};
std::span<const form_case> double_form_cases();

// text_forms: a text form against its core operation on the channel (and
// value) its texts read, the answer written as a real, an integer or the
// name as it is.
enum class written { real, integer, name };
struct text_case {
  entry_points::family f;
  const char* stem;
  arguments args;
  arguments core_args;
  written how;
};
std::span<const text_case> text_form_cases();

// result_text: a text result of each kind of entry point, then calls of
// each kind that return numbers.
struct call {
  entry_points::family f;
  const char* stem;
  entry_points::form fo;
  arguments args;
};
std::span<const call> result_text_texts();
std::span<const call> result_text_numbers();

}  // namespace systemepc::probe::check_cases
