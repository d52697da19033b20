#include "textnum/shortest.h"

#include <bit>

#include "dragonbox/dragonbox.h"
#include "textnum/digits.h"

namespace systemepc::textnum {

namespace {

// A whole number below 2^53, the commonest double of a trace (3.0, -777.0):
// its own digits, then ".0", are its shortest decimal, since no other
// decimal of as few digits lies within half of its last place, and it has
// at most 16 digits, so it is written in fixed notation. False for any other
// magnitude.
bool whole_value(std::uint64_t magnitude, std::uint64_t& whole) noexcept {
  const auto exponent = static_cast<int>(magnitude >> 52);
  if (exponent < 1023 || exponent > 1075) return false;  // below 1, or from 2^53 on
  const std::uint64_t significand =
      (magnitude & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - exponent;                                         // 0 to 52
  if ((significand & ((std::uint64_t{1} << shift) - 1)) != 0) return false;  // a fraction
  whole = significand >> shift;
  return true;
}

void put(const char* text, char*& out) noexcept {
  while (*text != 0) *out++ = *text++;
}

// The text of write_shortest without its NUL; returns the end.
char* put_shortest(double value, char* out) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  if (magnitude > 0x7FF0000000000000) {
    put("nan", out);
    return out;
  }
  if ((bits >> 63) != 0) *out++ = '-';
  if (magnitude == 0x7FF0000000000000) {
    put("inf", out);
    return out;
  }
  if (magnitude == 0) {
    put("0.0", out);
    return out;
  }
  std::uint64_t whole = 0;
  if (whole_value(magnitude, whole)) {
    out = write_digits(whole, out);
    put(".0", out);
    return out;
  }
  const shortest_decimal d = shortest_of(std::bit_cast<double>(magnitude));
  // The digits straight into place: where a point goes among them, those
  // before it move one byte to the front.
  const int count = digit_count(d.significand);
  const int point = count + d.exponent;  // digits before the decimal point
  const int place = point - 1;           // of the first digit
  if (place >= -4 && place < 16) {
    if (point <= 0) {
      put("0.", out);
      for (int i = point; i < 0; ++i) *out++ = '0';
      return write_digits(d.significand, count, out);
    }
    if (count <= point) {
      out = write_digits(d.significand, count, out);
      for (int i = count; i < point; ++i) *out++ = '0';
      put(".0", out);
      return out;
    }
    write_digits(d.significand, count, out + 1);
    for (int i = 0; i < point; ++i) out[i] = out[i + 1];
    out[point] = '.';
    return out + count + 1;
  }
  write_digits(d.significand, count, out + 1);
  out[0] = out[1];
  if (count > 1) {
    out[1] = '.';
    out += count + 1;
  } else {
    out += 1;
  }
  *out++ = 'e';
  *out++ = place < 0 ? '-' : '+';
  const int shown = place < 0 ? -place : place;
  if (shown >= 100) *out++ = static_cast<char>('0' + shown / 100);
  write_pair(static_cast<std::uint32_t>(shown % 100), out);
  return out + 2;
}

}  // namespace

shortest_decimal shortest_of(double positive) noexcept {
  namespace policy = jkj::dragonbox::policy;
  const auto d =
      jkj::dragonbox::to_decimal(positive, policy::sign::ignore, policy::trailing_zero::remove);
  return {d.significand, d.exponent};
}

std::size_t write_shortest(double value, char* out) noexcept {
  char* const end = put_shortest(value, out);
  *end = '\0';
  return static_cast<std::size_t>(end - out);
}

}  // namespace systemepc::textnum
