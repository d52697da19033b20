#include "textnum/shortest.h"

#include <bit>

#include "dragonbox/dragonbox.h"

namespace systemepc::textnum {

namespace {

// A whole number below 2^53, the commonest double of a trace (3.0, -777.0),
// as significand x 10^exponent: its own digits are its shortest decimal,
// since no other decimal of as few digits lies within half of its last
// place (at most one half). False for any other magnitude.
bool whole_number(std::uint64_t magnitude, shortest_decimal& d) noexcept {
  const auto exponent = static_cast<int>(magnitude >> 52);
  if (exponent < 1023 || exponent > 1075) return false;  // below 1, or from 2^53 on
  const std::uint64_t significand =
      (magnitude & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - exponent;                                         // 0 to 52
  if ((significand & ((std::uint64_t{1} << shift) - 1)) != 0) return false;  // a fraction
  std::uint64_t whole = significand >> shift;
  int tens = 0;
  while (whole % 10 == 0) {
    whole /= 10;
    ++tens;
  }
  d = {whole, tens};
  return true;
}

}  // namespace

shortest_decimal shortest_of(double positive) noexcept {
  namespace policy = jkj::dragonbox::policy;
  const auto d =
      jkj::dragonbox::to_decimal(positive, policy::sign::ignore, policy::trailing_zero::remove);
  return {d.significand, d.exponent};
}

std::size_t write_shortest(double value, char* out) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  char* p = out;
  auto put = [&p](const char* text) {
    while (*text != 0) *p++ = *text++;
  };
  if (magnitude > 0x7FF0000000000000) {
    put("nan");
    *p = '\0';
    return 3;
  }
  if ((bits >> 63) != 0) *p++ = '-';
  if (magnitude == 0x7FF0000000000000) {
    put("inf");
  } else if (magnitude == 0) {
    put("0.0");
  } else {
    shortest_decimal d;
    if (!whole_number(magnitude, d)) d = shortest_of(std::bit_cast<double>(magnitude));
    // The significand's digits, first to last: its last eight by 32-bit
    // steps once a 64-bit division has split them off, then the rest.
    char digits[20];
    int at = 20;
    std::uint64_t rest = d.significand;
    if (rest >= 100000000) {
      auto low = static_cast<std::uint32_t>(rest % 100000000);
      rest /= 100000000;
      for (int i = 0; i < 8; ++i, low /= 10) digits[--at] = static_cast<char>('0' + low % 10);
    }
    for (auto high = static_cast<std::uint32_t>(rest); high != 0; high /= 10)
      digits[--at] = static_cast<char>('0' + high % 10);
    const char* first = digits + at;
    const int count = 20 - at;
    const int point = count + d.exponent;  // digits before the decimal point
    const int place = point - 1;           // of the first digit
    if (place >= -4 && place < 16) {
      if (point <= 0) {
        put("0.");
        for (int i = point; i < 0; ++i) *p++ = '0';
        for (int i = 0; i < count; ++i) *p++ = first[i];
      } else {
        for (int i = 0; i < point; ++i) *p++ = i < count ? first[i] : '0';
        *p++ = '.';
        if (count <= point) *p++ = '0';
        for (int i = point; i < count; ++i) *p++ = first[i];
      }
    } else {
      *p++ = first[0];
      if (count > 1) {
        *p++ = '.';
        for (int i = 1; i < count; ++i) *p++ = first[i];
      }
      *p++ = 'e';
      *p++ = place < 0 ? '-' : '+';
      const int shown = place < 0 ? -place : place;
      if (shown >= 100) *p++ = static_cast<char>('0' + shown / 100);
      *p++ = static_cast<char>('0' + shown / 10 % 10);
      *p++ = static_cast<char>('0' + shown % 10);
    }
  }
  *p = '\0';
  return static_cast<std::size_t>(p - out);
}

}  // namespace systemepc::textnum
