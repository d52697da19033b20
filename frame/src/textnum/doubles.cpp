// Doubles as text for device dialogues. Only integer arithmetic on the
// double's bits and on digits: the host's rounding mode, traps and locale
// change nothing (fast_float keeps an exact path for every rounding mode).

#include "textnum/doubles.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "fast_float/fast_float.h"
#include "textnum/digits.h"

namespace systemepc::textnum {

namespace {

constexpr bool is_c_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t exponent_mask = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;

// "nan", "inf", "-inf" for a value that is not finite; 0 for a finite one.
std::size_t write_special(std::uint64_t bits, char* out) noexcept {
  if ((bits & exponent_mask) != exponent_mask) return 0;
  if ((bits & fraction_mask) != 0) {
    std::memcpy(out, "nan", 3);
    return 3;
  }
  if ((bits & sign_bit) != 0) {
    std::memcpy(out, "-inf", 4);
    return 4;
  }
  std::memcpy(out, "inf", 3);
  return 3;
}

// A non-negative integer of up to 40 32-bit limbs, least significant first:
// enough for the largest double times 10^17 (about 1081 bits).
class big_integer {
 public:
  explicit big_integer(std::uint64_t value) noexcept {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
  }

  void multiply(std::uint32_t factor) noexcept {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void shift_left(int bits) noexcept {
    const int whole = bits / 32, part = bits % 32;
    if (size_ == 0) return;
    limbs_[size_ + whole] = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} << part;
      limbs_[i + whole + 1] |= static_cast<std::uint32_t>(wide >> 32);
      limbs_[i + whole] = static_cast<std::uint32_t>(wide);
    }
    for (int i = 0; i < whole; ++i) limbs_[i] = 0;
    size_ += whole + 1;
    trim();
  }

  // Divides by 2^bits, rounding to nearest, ties to even.
  void shift_right_rounded(int bits) noexcept {
    const bool guard = bit(bits - 1);
    bool sticky = false;
    for (int i = 0; i < bits - 1 && !sticky; ++i) sticky = bit(i);
    const int whole = bits / 32, part = bits % 32;
    if (whole >= size_) {
      size_ = 0;
    } else {
      for (int i = 0; i + whole < size_; ++i) {
        std::uint64_t wide = limbs_[i + whole];
        if (i + whole + 1 < size_) wide |= std::uint64_t{limbs_[i + whole + 1]} << 32;
        limbs_[i] = static_cast<std::uint32_t>(wide >> part);
      }
      size_ -= whole;
      trim();
    }
    if (guard && (sticky || bit(0))) add_one();
  }

  // Divides by divisor and returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) noexcept {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
  }

  bool is_zero() const noexcept { return size_ == 0; }

 private:
  bool bit(int index) const noexcept {
    if (index < 0 || index / 32 >= size_) return false;
    return ((limbs_[index / 32] >> (index % 32)) & 1) != 0;
  }
  void add_one() noexcept {
    for (int i = 0; i < size_; ++i) {
      if (++limbs_[i] != 0) return;
    }
    limbs_[size_++] = 1;
  }
  void trim() noexcept {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::uint32_t limbs_[42] = {};
  int size_ = 0;
};

}  // namespace

bool read_double(std::string_view text, double& out) noexcept {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && is_c_space(*begin)) ++begin;
  while (end != begin && is_c_space(end[-1])) --end;
  // fast_float takes a '-' but no '+'.
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && (*begin == '-' || *begin == '+')) return false;
  }
  if (begin == end) return false;
  double value = 0.0;
  const auto result = fast_float::from_chars(begin, end, value, fast_float::chars_format::general);
  // Out of the double's range it still gives the rounded value (±inf, ±0).
  if (result.ptr != end ||
      (result.ec != std::errc{} && result.ec != std::errc::result_out_of_range)) {
    return false;
  }
  out = value;
  return true;
}

std::size_t write_double_shortest(double value, char* out) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (const std::size_t n = write_special(bits, out); n != 0) return n;
  std::size_t length = 0;
  if ((bits & sign_bit) != 0) out[length++] = '-';
  if ((bits & ~sign_bit) == 0) {
    out[length++] = '0';
    return length;
  }
  const shortest_decimal decimal = shortest_of(std::bit_cast<double>(bits & ~sign_bit));
  char digits[20];
  const int n = static_cast<int>(write_digits(decimal.significand, digits) - digits);
  // value = d.ddd x 10^point_exponent, with n digits d.
  const int point_exponent = decimal.exponent + n - 1;
  const int magnitude = point_exponent < 0 ? -point_exponent : point_exponent;
  const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  int fixed_length = 0;
  if (point_exponent >= n - 1) {
    fixed_length = point_exponent + 1;  // digits, then zeros
  } else if (point_exponent >= 0) {
    fixed_length = n + 1;  // a point among the digits
  } else {
    fixed_length = 1 - point_exponent + n;  // "0." and zeros before them
  }
  if (scientific_length < fixed_length) {
    out[length++] = digits[0];
    if (n > 1) {
      out[length++] = '.';
      std::memcpy(out + length, digits + 1, static_cast<std::size_t>(n - 1));
      length += static_cast<std::size_t>(n - 1);
    }
    out[length++] = 'e';
    out[length++] = point_exponent < 0 ? '-' : '+';
    if (magnitude >= 100) out[length++] = static_cast<char>('0' + magnitude / 100);
    out[length++] = static_cast<char>('0' + magnitude / 10 % 10);
    out[length++] = static_cast<char>('0' + magnitude % 10);
    return length;
  }
  if (point_exponent >= n - 1) {
    // A whole number: its exact digits, which are as many (past 2^53 they
    // are not the shortest digits and zeros), as std::to_chars writes it.
    return write_double_fixed(value, 0, out);
  }
  if (point_exponent >= 0) {
    const auto whole = static_cast<std::size_t>(point_exponent + 1);
    std::memcpy(out + length, digits, whole);
    length += whole;
    out[length++] = '.';
    std::memcpy(out + length, digits + whole, static_cast<std::size_t>(n) - whole);
    length += static_cast<std::size_t>(n) - whole;
  } else {
    out[length++] = '0';
    out[length++] = '.';
    for (int i = -1; i > point_exponent; --i) out[length++] = '0';
    std::memcpy(out + length, digits, static_cast<std::size_t>(n));
    length += static_cast<std::size_t>(n);
  }
  return length;
}

std::size_t write_double_fixed(double value, int decimals, char* out) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (const std::size_t n = write_special(bits, out); n != 0) return n;
  if (decimals < 0) decimals = 0;
  if (decimals > fixed_decimals_max) decimals = fixed_decimals_max;

  // value = significand x 2^exponent, exactly.
  const int biased = static_cast<int>((bits & exponent_mask) >> 52);
  std::uint64_t significand = bits & fraction_mask;
  int exponent = -1074;
  if (biased != 0) {
    significand |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  // The integer nearest to value x 10^decimals.
  big_integer scaled(significand);
  for (int left = decimals; left > 0; left -= 9) {
    static constexpr std::uint32_t powers[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    scaled.multiply(powers[left < 9 ? left : 9]);
  }
  if (exponent > 0) {
    scaled.shift_left(exponent);
  } else if (exponent < 0) {
    scaled.shift_right_rounded(-exponent);
  }

  // Its digits, nine at a time from the least significant, at the end of a
  // scratch buffer; at least one before the point.
  char digits[fixed_text_max];
  std::size_t start = sizeof digits;
  do {
    std::uint32_t group = scaled.divide(1000000000);
    const bool last = scaled.is_zero();
    for (int i = 0; i < 9 && (!last || group != 0); ++i) {
      digits[--start] = static_cast<char>('0' + group % 10);
      group /= 10;
    }
  } while (!scaled.is_zero());
  const auto wanted = static_cast<std::size_t>(decimals) + 1;
  while (sizeof digits - start < wanted) digits[--start] = '0';

  std::size_t length = 0;
  if ((bits & sign_bit) != 0) out[length++] = '-';
  const std::size_t count = sizeof digits - start;
  const std::size_t whole = count - static_cast<std::size_t>(decimals);
  std::memcpy(out + length, digits + start, whole);
  length += whole;
  if (decimals > 0) {
    out[length++] = '.';
    std::memcpy(out + length, digits + start + whole, static_cast<std::size_t>(decimals));
    length += static_cast<std::size_t>(decimals);
  }
  return length;
}

}  // namespace systemepc::textnum
