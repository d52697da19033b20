// Doubles as the shortest decimal text that reads back to the same bits.
// The digits come from Dragonbox (Debian's libdragonbox-dev, header only),
// which works on the bits with integer arithmetic alone: no floating-point
// instruction, so neither the host's rounding mode nor an unmasked trap
// changes a text, and no C library call, so no locale either.
#pragma once

#include <cstddef>
#include <cstdint>

namespace systemepc::textnum {

// The longest text written, without its NUL: "-1.2345678901234567e-308".
inline constexpr std::size_t shortest_text_max = 24;

// A positive finite double as significand x 10^exponent, with the fewest
// significant digits that read back to it (round to nearest, ties to even)
// and of those the nearest to it; no trailing zeros in the significand.
struct shortest_decimal {
  std::uint64_t significand;
  int exponent;
};
shortest_decimal shortest_of(double positive) noexcept;

// Writes value and a NUL into out (at least shortest_text_max + 1 bytes) and
// returns the length: the shortest digits in fixed notation with at least one
// decimal ("0.1", "-777.0", "0.0001") while the first digit's place is from
// -4 to 15, else in exponent notation with at least two exponent digits
// ("1e+16", "5e-324", "1.7976931348623157e+308"); "0.0", "-0.0", "inf",
// "-inf", "nan" (every NaN).
std::size_t write_shortest(double value, char* out) noexcept;

}  // namespace systemepc::textnum
