// Doubles as the shortest decimal text that reads back to the same bits,
// worked out with integer arithmetic on the bits alone: no floating-point
// instruction, so neither the host's rounding mode nor an unmasked trap
// changes a text, and no C library call, so no locale either.
#pragma once

#include <cstddef>

namespace systemepc::tracer {

// The longest text written, without its NUL: "-1.2345678901234567e-308".
inline constexpr std::size_t shortest_text_max = 24;

// The digits of a positive finite double: value = 0.d1d2...dn x 10^exponent,
// with the fewest digits that read back to it (round to nearest, ties to
// even), and of those the nearest to it.
struct decimal_digits {
  char digits[17];
  int count;
  int exponent;
};
decimal_digits shortest_digits(double positive) noexcept;

// Writes value and a NUL into out (at least shortest_text_max + 1 bytes) and
// returns the length: the shortest digits in fixed notation with at least one
// decimal ("0.1", "-777.0", "0.0001") while the decimal exponent is from -4
// to 15, else in exponent notation with at least two exponent digits
// ("1e+16", "5e-324", "1.7976931348623157e+308"); "0.0", "-0.0", "inf",
// "-inf", "nan".
std::size_t write_shortest(double value, char* out) noexcept;

}  // namespace systemepc::tracer
