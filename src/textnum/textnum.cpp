// Conversions between text and numbers for the text entry points.
//
// Everything here is locale-independent: characters are classified by hand
// and numbers go through std::from_chars / std::to_chars only.

#include "textnum/textnum.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace systemepc::textnum {

namespace {

constexpr bool is_decimal_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

// The white space of the "C" locale: blank, \t, \n, \v, \f, \r.
constexpr bool is_c_space(unsigned char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Value of c as a digit of base 2, 10 or 16, or base itself when it is not one.
constexpr unsigned digit_value(unsigned char c, unsigned base) noexcept {
  unsigned d = base;
  if (c >= '0' && c <= '9') {
    d = static_cast<unsigned>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    d = static_cast<unsigned>(c - 'a') + 10;
  } else if (c >= 'A' && c <= 'F') {
    d = static_cast<unsigned>(c - 'A') + 10;
  }
  return d < base ? d : base;
}

constexpr unsigned char ascii_lower(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Whole-text comparison ignoring the case of ASCII letters only; word is
// lower case.
bool equals_word(const char* text, const char* word) noexcept {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const auto* w = reinterpret_cast<const unsigned char*>(word);
  for (; *w != 0; ++t, ++w) {
    if (ascii_lower(*t) != *w) {
      return false;
    }
  }
  return *t == 0;
}

// Narrows to single precision, rounding to nearest. Magnitudes from
// 2^128 - 2^103 up round to an infinity; that case is made explicit since a
// conversion of an out-of-range double to float is not defined by C++.
float narrow(double value) noexcept {
  constexpr double overflow_threshold = 0x1.ffffffp127;  // 2^128 - 2^103
  if (std::fabs(value) >= overflow_threshold) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    return std::signbit(value) ? -infinity : infinity;
  }
  return static_cast<float>(value);
}

// Writes a text that is known to fit and returns its length.
std::size_t write_fixed(const char* text, char* out) noexcept {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n + 1);
  return n;
}

}  // namespace

std::int64_t read_integer(const char* text) noexcept {
  if (text == nullptr) {
    return 0;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || *p == '\t') {
    ++p;
  }
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  unsigned base = 10;
  if (*p == '$') {
    base = 16;
    ++p;
  } else if (*p == '%') {
    base = 2;
    ++p;
  }
  // Unsigned arithmetic wraps modulo 2^64 by definition.
  std::uint64_t v = 0;
  for (unsigned d; (d = digit_value(*p, base)) < base; ++p) {
    v = v * base + d;
  }
  if (negative) {
    v = 0 - v;
  }
  return static_cast<std::int64_t>(v);
}

// Reads the decimal form only: [+-] digits [. digits] [(e|E) [+-] digits],
// with at least one mantissa digit; an exponent without digits is not part of
// the number ("1e" reads 1). Choices made where C libraries differ, so that
// every platform reads the same:
// - hexadecimal reals are not accepted: "0x1p4" reads 0;
// - no words for infinity or NaN beyond the three whole texts "+Infinity",
//   "-Infinity" and "NaN" (any case): "inf", "Infinity", " NaN" read 0;
// - 'e' and 'E' are the only exponent letters;
// - a text without a number reads +0.0, even "-" or "-x"; "-0" reads -0.0.
// The number is first read to the nearest double, then narrowed to single
// precision (ties to even). Reading straight to float would round some texts
// near the midpoint of two floats differently.
float read_real(const char* text) noexcept {
  if (text == nullptr) {
    return 0.0f;
  }
  if (equals_word(text, "+infinity")) {
    return std::numeric_limits<float>::infinity();
  }
  if (equals_word(text, "-infinity")) {
    return -std::numeric_limits<float>::infinity();
  }
  if (equals_word(text, "nan")) {
    return std::bit_cast<float>(std::uint32_t{0xFFC00000u});
  }

  const char* p = text;
  while (is_c_space(static_cast<unsigned char>(*p))) {
    ++p;
  }
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  // from_chars takes a '-' but not a '+'.
  const char* const number_begin = negative ? p - 1 : p;

  const char* const int_begin = p;
  while (is_decimal_digit(static_cast<unsigned char>(*p))) {
    ++p;
  }
  const char* const int_end = p;
  const char* frac_begin = p;
  const char* frac_end = p;
  if (*p == '.') {
    frac_begin = ++p;
    while (is_decimal_digit(static_cast<unsigned char>(*p))) {
      ++p;
    }
    frac_end = p;
  }
  if (int_begin == int_end && frac_begin == frac_end) {
    return 0.0f;
  }
  const char* number_end = p;

  // Exponent, saturated: beyond a billion in size its exact value no
  // longer matters.
  constexpr long long exponent_limit = 1'000'000'000;
  long long exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool exponent_negative = false;
    if (*q == '-' || *q == '+') {
      exponent_negative = *q == '-';
      ++q;
    }
    if (is_decimal_digit(static_cast<unsigned char>(*q))) {
      for (; is_decimal_digit(static_cast<unsigned char>(*q)); ++q) {
        if (exponent < exponent_limit) {
          exponent = exponent * 10 + (*q - '0');
        }
      }
      if (exponent_negative) {
        exponent = -exponent;
      }
      number_end = q;
    }
  }

  // Short plain decimals, the common case: the digits and the power of ten
  // are both exact doubles, so one division rounds correctly, as from_chars
  // would.
  const auto int_digits = int_end - int_begin;
  const auto frac_digits = frac_end - frac_begin;
  if (number_end == p && int_digits + frac_digits <= 15) {
    constexpr double powers_of_ten[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    for (const char* d = int_begin; d != int_end; ++d) digits = digits * 10 + (*d - '0');
    for (const char* d = frac_begin; d != frac_end; ++d) digits = digits * 10 + (*d - '0');
    const double magnitude = static_cast<double>(digits) / powers_of_ten[frac_digits];
    return narrow(negative ? -magnitude : magnitude);
  }

  double value = 0.0;
  const auto result = std::from_chars(number_begin, number_end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // The value is left untouched: tell overflow from underflow by the
    // decimal exponent of the leading significant digit.
    long long lead = 0;
    const char* s = int_begin;
    while (s != int_end && *s == '0') {
      ++s;
    }
    if (s != int_end) {
      lead = (int_end - s) - 1;
    } else {
      s = frac_begin;
      while (s != frac_end && *s == '0') {
        ++s;
      }
      lead = -((s - frac_begin) + 1);
    }
    const double magnitude = (lead + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    value = negative ? -magnitude : magnitude;
  } else if (result.ec != std::errc{}) {
    // Not expected: the span holds a well-formed decimal number.
    return 0.0f;
  }
  return narrow(value);
}

// Ties to even, worked out on the magnitude so it does not depend on the
// thread's rounding mode: the integer conversion truncates, which is the
// floor of a non-negative value, and the fraction is exact. Ties to even is symmetric, so the sign
// goes back on afterwards.
std::int32_t round_text_channel(float value) noexcept {
  constexpr std::int32_t invalid_channel = std::numeric_limits<std::int32_t>::min();
  const double magnitude = std::fabs(static_cast<double>(value));
  // Also false for NaN; the bound keeps the integer conversion exact.
  if (!(magnitude < 4294967296.0)) {
    return invalid_channel;
  }
  std::int64_t rounded = static_cast<std::int64_t>(magnitude);  // the floor
  const double fraction = magnitude - static_cast<double>(rounded);
  if (fraction > 0.5 || (fraction == 0.5 && (rounded & 1) != 0)) {
    ++rounded;
  }
  if (std::signbit(value)) {
    rounded = -rounded;
  }
  if (rounded < invalid_channel || rounded > std::numeric_limits<std::int32_t>::max()) {
    return invalid_channel;
  }
  return static_cast<std::int32_t>(rounded);
}

namespace {

// Writes a finite, non-zero float below 2^63 in magnitude with exactly ten
// decimals, worked out from its bits: value = m * 2^e, so the decimals are
// the fraction times 10^10, shifted, rounded half to even. Exact, and what
// to_chars would write, without its general machinery.
char* write_small_real(std::uint32_t bits, char* out) noexcept {
  constexpr std::uint64_t ten_decimals = 10'000'000'000ull;  // below 2^34
  const std::uint32_t exponent_field = (bits >> 23) & 0xFF;
  std::uint64_t mantissa = bits & 0x7FFFFF;
  int exponent = -149;  // subnormal
  if (exponent_field != 0) {
    mantissa |= 0x800000;
    exponent = static_cast<int>(exponent_field) - 150;
  }
  std::uint64_t whole = 0;
  std::uint64_t decimals = 0;
  if (exponent >= 0) {
    whole = mantissa << exponent;  // the caller keeps this below 2^63
  } else {
    const int shift = -exponent;
    whole = shift < 64 ? mantissa >> shift : 0;
    const std::uint64_t fraction =
        shift < 24 ? mantissa & ((std::uint64_t{1} << shift) - 1) : mantissa;
    // fraction * 10^10 stays below 2^58; past a shift of 58 it is below a
    // half and rounds to no decimal at all.
    if (shift <= 58) {
      const std::uint64_t scaled = fraction * ten_decimals;
      decimals = scaled >> shift;
      const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      if (rest > half || (rest == half && (decimals & 1) != 0)) ++decimals;
      if (decimals == ten_decimals) {
        decimals = 0;
        ++whole;
      }
    }
  }
  if ((bits >> 31) != 0) *out++ = '-';  // a negative value keeps its sign, even if it writes as 0
  out = std::to_chars(out, out + 20, whole).ptr;
  *out++ = '.';
  for (int digit = 9; digit >= 0; --digit) {
    out[digit] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return out + 10;
}

}  // namespace

std::size_t write_real(float value, char* out) noexcept {
  if (std::isnan(value)) {
    return write_fixed("NaN", out);
  }
  if (std::isinf(value)) {
    return write_fixed(value < 0 ? "-Infinity" : "+Infinity", out);
  }
  if (value == 0.0f) {
    return write_fixed("0.0000000000", out);
  }
  char* end = out;
  if (std::fabs(value) < 0x1p63f) {
    end = write_small_real(std::bit_cast<std::uint32_t>(value), out);
  } else {
    // The widening is exact, and to_chars writes the exact decimal value.
    const auto result = std::to_chars(out, out + real_text_max, static_cast<double>(value),
                                      std::chars_format::fixed, 10);
    if (result.ec == std::errc{}) end = result.ptr;  // every float fits real_text_max
  }
  *end = '\0';
  return static_cast<std::size_t>(end - out);
}

std::size_t write_integer(std::int64_t value, char* out) noexcept {
  const auto result = std::to_chars(out, out + integer_text_max, value);
  char* end = result.ptr;
  if (result.ec != std::errc{}) {
    // Not expected: every 64-bit value fits in integer_text_max characters.
    end = out;
  }
  *end = '\0';
  return static_cast<std::size_t>(end - out);
}

}  // namespace systemepc::textnum
