// Shortest digits by exact arithmetic: the double and the two midpoints to
// its neighbours are kept as fractions of big integers, scaled by a power
// of ten, and digits are taken one by one until the digits so far, or the
// same digits with the last one raised, lie strictly between the midpoints
// (on them too when the mantissa is even: round-to-nearest-even reads a
// midpoint back to the even neighbour).
#include "tracer/shortest.h"

#include <bit>
#include <cstdint>

namespace systemepc::tracer {

namespace {

// A non-negative integer of up to 40 words of 32 bits, least significant
// first: enough for 2^1076 and for 10^340 times a 55-bit mantissa.
class big {
 public:
  explicit big(std::uint64_t value = 0) noexcept {
    words_[0] = static_cast<std::uint32_t>(value);
    words_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = words_[1] != 0 ? 2 : words_[0] != 0 ? 1 : 0;
  }
  // Only the words in use are copied; the others are never read.
  big(const big& other) noexcept : size_(other.size_) {
    for (int i = 0; i < size_; ++i) words_[i] = other.words_[i];
  }
  big& operator=(const big&) = delete;
  void assign(const big& other) noexcept {
    size_ = other.size_;
    for (int i = 0; i < size_; ++i) words_[i] = other.words_[i];
  }

  void shift_left(int bits) noexcept {
    if (size_ == 0 || bits == 0) return;
    const int words = bits / 32, rest = bits % 32;
    if (rest == 0) {
      for (int i = size_ - 1; i >= 0; --i) words_[i + words] = words_[i];
    } else {
      words_[size_ + words] = 0;
      for (int i = size_ - 1; i >= 0; --i) {
        words_[i + words + 1] |= words_[i] >> (32 - rest);
        words_[i + words] = words_[i] << rest;
      }
      ++size_;
    }
    for (int i = 0; i < words; ++i) words_[i] = 0;
    size_ += words;
    trim();
  }

  void multiply(std::uint32_t factor) noexcept {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiply_by_power_of_ten(int exponent) noexcept {
    for (; exponent >= 9; exponent -= 9) multiply(1000000000);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 10;
    if (rest != 1) multiply(rest);
  }

  void add(const big& other) noexcept {
    std::uint64_t carry = 0;
    const int size = size_ > other.size_ ? size_ : other.size_;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t sum = std::uint64_t{word(i)} + other.word(i) + carry;
      words_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    size_ = size;
    if (carry != 0) words_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // Only for other <= *this.
  void subtract(const big& other) noexcept {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t difference = std::int64_t{words_[i]} - other.word(i) - borrow;
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      words_[i] = static_cast<std::uint32_t>(difference);
    }
    trim();
  }

  // The remainder of a division by a small divisor; the quotient replaces
  // the value.
  std::uint32_t divide(std::uint32_t divisor) noexcept {
    std::uint64_t rest = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = rest << 32 | words_[i];
      words_[i] = static_cast<std::uint32_t>(part / divisor);
      rest = part % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(rest);
  }

  // Whether the value is below 2^bits (bits < 64), and its low 64 bits.
  bool fits_in(int bits) const noexcept {
    return size_ <= 2 && (size_ < 2 || (words_[1] >> (bits - 32)) == 0);
  }
  std::uint64_t low_64() const noexcept {
    return size_ == 0 ? 0 : size_ == 1 ? words_[0] : std::uint64_t{words_[1]} << 32 | words_[0];
  }

  friend int compare(const big& a, const big& b) noexcept {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::uint32_t word(int i) const noexcept { return i < size_ ? words_[i] : 0; }
  void trim() noexcept {
    while (size_ > 0 && words_[size_ - 1] == 0) --size_;
  }

  std::uint32_t words_[40];
  int size_ = 0;

  friend int compare_sum(const big& a, const big& b, const big& c) noexcept;
};

// a + b compared with c, the sum made of the words in use only.
int compare_sum(const big& a, const big& b, const big& c) noexcept {
  const int n = a.size_ > b.size_ ? a.size_ : b.size_;
  if (n + 1 < c.size_) return -1;
  if (n > c.size_) return 1;
  std::uint32_t sum[41];
  std::uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t w = std::uint64_t{a.word(i)} + b.word(i) + carry;
    sum[i] = static_cast<std::uint32_t>(w);
    carry = w >> 32;
  }
  sum[n] = static_cast<std::uint32_t>(carry);
  int size = n + 1;
  while (size > 0 && sum[size - 1] == 0) --size;
  if (size != c.size_) return size < c.size_ ? -1 : 1;
  for (int i = size - 1; i >= 0; --i) {
    if (sum[i] != c.words_[i]) return sum[i] < c.words_[i] ? -1 : 1;
  }
  return 0;
}

// The digit loop below on 64-bit words, for s < 2^59: r < s and the
// midpoints' distances stay below 10 s.
void generate_digits(std::uint64_t r, std::uint64_t s, std::uint64_t m_plus, std::uint64_t m_minus,
                     bool even, decimal_digits& out) noexcept {
  for (;;) {
    r *= 10;
    m_plus *= 10;
    m_minus *= 10;
    int digit = static_cast<int>(r / s);
    r %= s;
    const bool stop_low = even ? r <= m_minus : r < m_minus;
    const bool stop_high = even ? r + m_plus >= s : r + m_plus > s;
    if (!stop_low && !stop_high && out.count < 16) {
      out.digits[out.count++] = static_cast<char>('0' + digit);
      continue;
    }
    if (stop_low && stop_high) {
      if (2 * r > s || (2 * r == s && digit % 2 == 1)) ++digit;
    } else if (stop_high) {
      ++digit;
    }
    out.digits[out.count++] = static_cast<char>('0' + digit);
    return;
  }
}

// floor(n / d) for d > 0, whatever the sign of n.
int floor_divide(int n, int d) noexcept { return n >= 0 ? n / d : -((-n + d - 1) / d); }

}  // namespace

decimal_digits shortest_digits(double positive) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(positive);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
  const int exponent = biased == 0 ? -1074 : biased - 1075;
  // At a power of two the neighbour below is half as far as the one above.
  const bool closer_below = fraction == 0 && biased > 1;
  const bool even = (mantissa & 1) == 0;

  // A whole number below 2^53 has no shorter text than its own digits: its
  // neighbours are at most 1 away.
  if (exponent <= 0 && exponent >= -52 && (mantissa & ((std::uint64_t{1} << -exponent) - 1)) == 0) {
    std::uint64_t whole = mantissa >> -exponent;
    char reversed[17];
    int n = 0;
    for (; whole != 0; whole /= 10) reversed[n++] = static_cast<char>('0' + whole % 10);
    decimal_digits out{};
    out.exponent = n;
    int first = 0;
    while (reversed[first] == '0') ++first;  // trailing zeros of the number
    for (int i = n - 1; i >= first; --i) out.digits[out.count++] = reversed[i];
    return out;
  }

  // value = r / s; the midpoints to the neighbours are (r - m_minus) / s and
  // (r + m_plus) / s.
  big r(mantissa), s(1), m_plus(1), m_minus(1);
  const int scale = closer_below ? 2 : 1;
  if (exponent >= 0) {
    r.shift_left(exponent + scale);
    s.shift_left(scale);
    m_plus.shift_left(exponent + scale - 1);
    m_minus.shift_left(exponent);
  } else {
    r.shift_left(scale);
    s.shift_left(scale - exponent);
    m_plus.shift_left(scale - 1);
  }

  // k: the first digit's place, (r + m_plus) / s < 10^k (<= when the
  // upper midpoint does not read back), estimated from the binary exponent
  // (1233 / 4096 is just below log10(2)), then corrected.
  const int binary_place = exponent + (64 - std::countl_zero(mantissa)) - 1;
  int k = floor_divide(binary_place * 1233, 4096) + 1;
  if (k >= 0) {
    s.multiply_by_power_of_ten(k);
  } else {
    r.multiply_by_power_of_ten(-k);
    m_plus.multiply_by_power_of_ten(-k);
    m_minus.multiply_by_power_of_ten(-k);
  }
  auto above_high = [&](const big& limit) {
    const int c = compare_sum(r, m_plus, limit);
    return even ? c >= 0 : c > 0;
  };
  while (above_high(s)) {
    s.multiply(10);
    ++k;
  }
  for (;;) {
    big tenth_of_s_times_ten = r;  // (r + m_plus) * 10 against s
    tenth_of_s_times_ten.add(m_plus);
    tenth_of_s_times_ten.multiply(10);
    const int c = compare(tenth_of_s_times_ten, s);
    if (even ? c >= 0 : c > 0) break;
    r.multiply(10);
    m_plus.multiply(10);
    m_minus.multiply(10);
    --k;
  }

  decimal_digits out{};
  out.exponent = k;
  // A corrected estimate of k can leave all four a multiple of 10 they need
  // not be: that factor goes.
  for (int tries = 0; tries < 2 && !s.fits_in(59); ++tries) {
    big r10 = r, s10 = s, plus10 = m_plus, minus10 = m_minus;
    if ((r10.divide(10) | s10.divide(10) | plus10.divide(10) | minus10.divide(10)) != 0) break;
    r.assign(r10);
    s.assign(s10);
    m_plus.assign(plus10);
    m_minus.assign(minus10);
  }
  // Most doubles of moderate size end with s below 2^59: then nothing in
  // the loop exceeds 10 s < 2^63, and 64-bit words do it.
  if (s.fits_in(59)) {
    generate_digits(r.low_64(), s.low_64(), m_plus.low_64(), m_minus.low_64(), even, out);
    return out;
  }
  for (;;) {
    r.multiply(10);
    m_plus.multiply(10);
    m_minus.multiply(10);
    int digit = 0;
    while (compare(r, s) >= 0) {
      r.subtract(s);
      ++digit;
    }
    const int low = compare(r, m_minus);
    const bool stop_low = even ? low <= 0 : low < 0;
    const bool stop_high = above_high(s);
    if (!stop_low && !stop_high && out.count < 16) {
      out.digits[out.count++] = static_cast<char>('0' + digit);
      continue;
    }
    if (stop_low && stop_high) {
      // Both the digit and the digit raised read back: the nearer, the even
      // one on a tie.
      big twice = r;
      twice.add(r);
      const int c = compare(twice, s);
      if (c > 0 || (c == 0 && digit % 2 == 1)) ++digit;
    } else if (stop_high) {
      ++digit;
    }
    out.digits[out.count++] = static_cast<char>('0' + digit);
    break;
  }
  return out;
}

std::size_t write_shortest(double value, char* out) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  char* p = out;
  auto put = [&p](const char* text) {
    while (*text != 0) *p++ = *text++;
  };
  if (magnitude > 0x7FF0000000000000) {
    put("nan");
  } else {
    if (negative) *p++ = '-';
    if (magnitude == 0x7FF0000000000000) {
      put("inf");
    } else if (magnitude == 0) {
      put("0.0");
    } else {
      const decimal_digits d = shortest_digits(std::bit_cast<double>(magnitude));
      const int place = d.exponent - 1;  // of the first digit
      if (place >= -4 && place < 16) {
        if (d.exponent <= 0) {
          put("0.");
          for (int i = d.exponent; i < 0; ++i) *p++ = '0';
          for (int i = 0; i < d.count; ++i) *p++ = d.digits[i];
        } else {
          for (int i = 0; i < d.exponent; ++i) *p++ = i < d.count ? d.digits[i] : '0';
          *p++ = '.';
          if (d.count <= d.exponent) *p++ = '0';
          for (int i = d.exponent; i < d.count; ++i) *p++ = d.digits[i];
        }
      } else {
        *p++ = d.digits[0];
        if (d.count > 1) {
          *p++ = '.';
          for (int i = 1; i < d.count; ++i) *p++ = d.digits[i];
        }
        *p++ = 'e';
        *p++ = place < 0 ? '-' : '+';
        const int shown = place < 0 ? -place : place;
        if (shown >= 100) *p++ = static_cast<char>('0' + shown / 100);
        *p++ = static_cast<char>('0' + shown / 10 % 10);
        *p++ = static_cast<char>('0' + shown % 10);
      }
    }
  }
  *p = '\0';
  return static_cast<std::size_t>(p - out);
}

}  // namespace systemepc::tracer
