// Doubles as text, for the dialogues of drivers with their instruments: a
// device's reading read at full precision, a setting written as the device
// wants it. Locale-free and independent of the host's rounding mode: integer
// arithmetic on digits and bits only (fast_float's reading, dragonbox's
// shortest digits, an exact big-integer rounding for fixed decimals).
#pragma once

#include <cstddef>
#include <string_view>

#include "textnum/shortest.h"

namespace systemepc::textnum {

// The nearest double to the decimal number that is the whole text (C-locale
// white space around it allowed): an optional sign, digits with an optional
// point, an optional exponent ("1.5e-3", "-.5", "+2."), or "inf",
// "infinity", "nan" in any case. Past the double range it reads ±infinity,
// below it ±0. False, and out unchanged, when the text is anything else.
bool read_double(std::string_view text, double& out) noexcept;

// The longest texts written, without a NUL (none is written); the shortest
// form's is textnum/shortest.h's shortest_text_max.
inline constexpr std::size_t fixed_text_max = 328;  // sign, 309 digits, point, 17 decimals
inline constexpr int fixed_decimals_max = 17;

// The shortest text that reads back to value, as std::to_chars(value)
// writes it: the fewest significant digits (the nearest of them to the
// value), fixed or scientific whichever is shorter, fixed on a tie ("0.1",
// "100", "1e+22", "-2.5e-07"); "inf", "-inf"; every NaN as "nan"; "-0" for
// negative zero. out holds at least 32 bytes; returns the length.
std::size_t write_double_shortest(double value, char* out) noexcept;

// value with exactly decimals digits after the point (none, and no point,
// for 0), its exact value correctly rounded to nearest, ties to even, as
// std::to_chars(value, chars_format::fixed, decimals) writes it ("2.50",
// "-0.00", "123"); "inf", "-inf", "nan" as above. decimals is taken into
// 0..17. out holds at least 350 bytes; returns the length.
std::size_t write_double_fixed(double value, int decimals, char* out) noexcept;

}  // namespace systemepc::textnum
