// Conversions between text and numbers for the text entry points.
//
// Characters are classified by hand and numbers are read and written with
// integer arithmetic on their digits and bits, so the locale, the rounding
// mode and unmasked floating-point traps of the host change nothing. The one
// decimal-to-binary step that needs more than that is fast_float's (compiled
// in, header only): correctly rounded, with an exact path for every
// rounding mode.

#include "textnum/textnum.h"

#include <bit>
#include <cstring>

#include "fast_float/fast_float.h"
#include "textnum/digits.h"
#include "textnum/rounding.h"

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
    if (ascii_lower(*t) != *w) return false;
  }
  return *t == 0;
}

constexpr std::uint32_t float_infinity_bits = 0x7F800000;
constexpr std::uint32_t float_nan_bits = 0xFFC00000;  // the quiet NaN with the sign set

// The decimal number a text begins with, as fast_float reads it: a '-' but
// no '+', then [digits][.digits] with at least one digit, then an exponent
// only when it has digits. Empty (begin == end) when there is no number.
struct decimal_span {
  const char* begin;
  const char* end;
};

const char* skip_digits(const char* p) noexcept {
  while (is_decimal_digit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Scans [C-locale white space][sign] digits [. digits] [(e|E) [sign] digits].
// Choices made where C libraries differ, so that every platform reads the
// same: no hexadecimal reals ("0x1p4" reads 0), no words for infinity or NaN
// here ("inf", "Infinity", " NaN" read 0), only 'e' and 'E' start an
// exponent, and an exponent without digits is not part of the number ("1e"
// reads 1).
decimal_span scan_decimal(const char* text) noexcept {
  const char* p = text;
  while (is_c_space(static_cast<unsigned char>(*p))) ++p;
  const char* begin = p;
  if (*p == '-') {
    ++p;
  } else if (*p == '+') {
    begin = ++p;
  }
  const char* const digits = p;
  p = skip_digits(p);
  bool any_digit = p != digits;
  if (*p == '.') {
    const char* const fraction = p + 1;
    p = skip_digits(fraction);
    any_digit = any_digit || p != fraction;
  }
  if (!any_digit) return {begin, begin};
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '-' || *q == '+') ++q;
    if (is_decimal_digit(static_cast<unsigned char>(*q))) p = skip_digits(q);
  }
  return {begin, p};
}

// The nearest double to a scanned decimal: fast_float gives ±infinity past
// the double range and ±0 below it, for exponents of any size.
double nearest_double(decimal_span number) noexcept {
  double value = 0.0;
  const auto result =
      fast_float::from_chars(number.begin, number.end, value, fast_float::chars_format::general);
  // Not expected: the span holds a well-formed decimal number.
  if (result.ec != std::errc{}) return 0.0;
  return value;
}

// Writes the digits of the integer significand * 2^shift (significand below
// 2^24, shift up to 104: every float from 2^63 up) and returns the end.
// The value is held in four 32-bit limbs, least significant first, and
// divided by 10^9 until nothing is left: nine digits at a time.
char* write_large_whole(std::uint32_t significand, int shift, char* out) noexcept {
  std::uint32_t limbs[5] = {};
  const int limb = shift / 32, bit = shift % 32;
  const std::uint64_t placed = std::uint64_t{significand} << bit;
  limbs[limb] = static_cast<std::uint32_t>(placed);
  limbs[limb + 1] = static_cast<std::uint32_t>(placed >> 32);

  constexpr std::uint32_t billion = 1'000'000'000;
  std::uint32_t groups[5] = {};  // base 10^9 digits, least significant first
  int group_count = 0;
  for (int top = 4; top >= 0;) {
    std::uint64_t remainder = 0;
    for (int i = top; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(current / billion);
      remainder = current % billion;
    }
    groups[group_count++] = static_cast<std::uint32_t>(remainder);
    while (top >= 0 && limbs[top] == 0) --top;
  }
  out = write_digits(groups[group_count - 1], out);
  for (int g = group_count - 2; g >= 0; --g) {
    for (int digit = 8; digit >= 0; --digit) {
      out[digit] = static_cast<char>('0' + groups[g] % 10);
      groups[g] /= 10;
    }
    out += 9;
  }
  return out;
}

// Writes a finite, non-zero float with exactly ten decimals, worked out
// from its bits: value = m * 2^e, so the decimals are the fraction times
// 10^10, shifted, rounded half to even. Exact, as glibc's printf is.
char* write_finite_real(std::uint32_t bits, char* out) noexcept {
  constexpr std::uint64_t ten_decimals = 10'000'000'000ull;  // below 2^34
  const std::uint32_t exponent_field = (bits >> 23) & 0xFF;
  std::uint64_t mantissa = bits & 0x7FFFFF;
  int exponent = -149;  // subnormal
  if (exponent_field != 0) {
    mantissa |= 0x800000;
    exponent = static_cast<int>(exponent_field) - 150;
  }
  if ((bits >> 31) != 0) *out++ = '-';  // a negative value keeps its sign, even if it writes as 0
  if (exponent >= 40) {
    // From 2^63 up: an integer of up to 128 bits, no decimals.
    out = write_large_whole(static_cast<std::uint32_t>(mantissa), exponent, out);
    std::memcpy(out, ".0000000000", 11);
    return out + 11;
  }
  std::uint64_t whole = 0;
  std::uint64_t decimals = 0;
  if (exponent >= 0) {
    whole = mantissa << exponent;  // below 2^63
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
  out = write_digits(whole, out);
  *out++ = '.';
  for (int digit = 9; digit >= 0; --digit) {
    out[digit] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return out + 10;
}

// Writes a text that is known to fit and returns its length.
std::size_t write_fixed(const char* text, char* out) noexcept {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n + 1);
  return n;
}

// A sign and at most seven digits, then nothing that would go on the
// number (no point, no exponent): the usual channel text. Its value is
// below 2^24, so single precision holds it exactly in any rounding mode and
// the general reading would give the same float; "-0" is -0.0.
bool read_short_whole(const char* text, float& value) noexcept {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::int32_t whole = 0;
  const char* const digits = p;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (p - digits == 7) return false;
    whole = whole * 10 + (*p - '0');
  }
  if (p == digits || *p == '.' || *p == 'e' || *p == 'E') return false;
  value = negative ? -static_cast<float>(whole) : static_cast<float>(whole);
  return true;
}

}  // namespace

std::int64_t read_integer(const char* text) noexcept {
  if (text == nullptr) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || *p == '\t') ++p;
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
  for (unsigned d; (d = digit_value(*p, base)) < base; ++p) v = v * base + d;
  if (negative) v = 0 - v;
  return static_cast<std::int64_t>(v);
}

// A short whole number first, the usual channel text, read exactly; then
// the three words that must be the whole text (+infinity, -infinity, nan);
// then the decimal number the text begins with, read to the nearest double
// and narrowed to single precision (ties to even). Reading straight to
// float would round some texts near the midpoint of two floats differently.
// A text without a number reads +0.0, even "-"; "-0" reads -0.0.
float read_real(const char* text) noexcept {
  if (text == nullptr) return 0.0f;
  if (float whole = 0.0f; read_short_whole(text, whole)) return whole;
  if (equals_word(text, "+infinity")) return std::bit_cast<float>(float_infinity_bits);
  if (equals_word(text, "-infinity"))
    return std::bit_cast<float>(0x80000000u | float_infinity_bits);
  if (equals_word(text, "nan")) return std::bit_cast<float>(float_nan_bits);
  const decimal_span number = scan_decimal(text);
  if (number.begin == number.end) return 0.0f;
  return narrow(nearest_double(number));
}

std::int32_t read_real_channel(const char* text) noexcept {
  return round_text_channel(read_real(text));
}

std::int32_t read_integer32(const char* text) noexcept {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(read_integer(text))));
}

std::size_t write_real(float value, char* out) noexcept {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & 0x7FFFFFFF;
  if (magnitude > float_infinity_bits) return write_fixed("NaN", out);
  if (magnitude == float_infinity_bits)
    return write_fixed((bits >> 31) != 0 ? "-Infinity" : "+Infinity", out);
  if (magnitude == 0) return write_fixed("0.0000000000", out);
  char* const end = write_finite_real(bits, out);
  *end = '\0';
  return static_cast<std::size_t>(end - out);
}

std::size_t write_integer(std::int64_t value, char* out) noexcept {
  char* end = out;
  auto magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *end++ = '-';
    magnitude = 0 - magnitude;  // also right for the smallest value
  }
  end = write_digits(magnitude, end);
  *end = '\0';
  return static_cast<std::size_t>(end - out);
}

}  // namespace systemepc::textnum
