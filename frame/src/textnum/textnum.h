// Conversions between text and numbers for the text entry points.
// Pure functions: no state, no locale, no allocation, no floating-point
// arithmetic that a host's rounding mode or unmasked traps could change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace systemepc::textnum {

// Blanks and tabs, one sign, '$' (hexadecimal) or '%' (binary), then digits
// read modulo 2^64. A null text reads 0.
std::int64_t read_integer(const char* text) noexcept;

// "+Infinity", "-Infinity", "NaN" (whole text, any case); otherwise the
// longest decimal prefix after C-locale white space, read to the nearest
// double and narrowed to single precision. A null text reads 0.0.
float read_real(const char* text) noexcept;

// How the text forms take their channels: an analog stem's channel text
// read as a real and rounded to nearest, ties to even; a binary stem's (and
// its values) read as an integer, its low 32 bits.
std::int32_t read_real_channel(const char* text) noexcept;
std::int32_t read_integer32(const char* text) noexcept;

// Longest texts written, without the terminating NUL: a sign, the 39 digits
// of the largest float, a point and ten decimals; a sign and 19 digits.
inline constexpr std::size_t real_text_max = 51;
inline constexpr std::size_t integer_text_max = 20;

// Writes the text and a NUL into out (at least real_text_max + 1 bytes);
// returns the length. Ten exact decimals, ties to even; "+Infinity",
// "-Infinity", "NaN"; either zero as "0.0000000000".
std::size_t write_real(float value, char* out) noexcept;

// Writes the decimal text and a NUL into out (at least integer_text_max + 1
// bytes); returns the length.
std::size_t write_integer(std::int64_t value, char* out) noexcept;

}  // namespace systemepc::textnum
