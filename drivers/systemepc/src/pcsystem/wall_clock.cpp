#include "pcsystem/wall_clock.h"

#include <bit>

namespace systemepc::pcsystem {

std::int64_t days_from_epoch(int year, int month, int day) noexcept {
  // Count years from March, so that the leap day ends a year; eras of 400
  // years (146097 days) keep the arithmetic on non-negative numbers.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;          // 0..399
  const std::int64_t month_from_march = (month + 9) % 12;  // 0..11
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  constexpr std::int64_t days_0000_03_01_to_1970 = 719468;
  return era * 146097 + day_of_era - days_0000_03_01_to_1970;
}

std::int32_t wall_clock_seconds(const platform::local_time& t) noexcept {
  const std::int64_t count = days_from_epoch(t.year, t.month, t.day) * 86400 +
                             std::int64_t{t.hour} * 3600 + std::int64_t{t.minute} * 60 + t.second;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count));
}

std::int32_t seconds_field(std::int32_t count) noexcept { return count >= 0 ? count % 60 : 0; }

namespace {

// Read once per check, so that the compiler cannot work the sums out itself.
volatile float smallest_normal = 0x1p-126f;

// n / d rounded to nearest, ties to even, by long division: the quotient's
// bits are produced until there are 55 (53 kept, a rounding bit, one more),
// and what remains decides a tie. For a quotient of a normal double's size
// (d > 0), as the years of any 32-bit count are.
double nearest_quotient(std::int32_t n, std::uint32_t d) noexcept {
  if (n == 0) return 0.0;
  const bool negative = n < 0;
  const std::uint64_t a =
      negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::uint64_t quotient = a / d;
  std::uint64_t remainder = a % d;
  int fraction_bits = 0;
  while (std::bit_width(quotient) < 55) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= d) {
      remainder -= d;
      quotient |= 1;
    }
    ++fraction_bits;
  }
  const std::uint64_t dropped = quotient & 3;
  quotient >>= 2;
  const bool above_half = (dropped & 1) != 0 || remainder != 0;
  if ((dropped & 2) != 0 && (above_half || (quotient & 1) != 0)) ++quotient;
  int exponent = 2 - fraction_bits;  // of the quotient's lowest bit
  if (quotient == std::uint64_t{1} << 53) {
    quotient >>= 1;
    ++exponent;
  }
  const auto biased = static_cast<std::uint64_t>(exponent + 52 + 1023);
  const std::uint64_t bits = (std::uint64_t{negative} << 63) | (biased << 52) |
                             (quotient & ((std::uint64_t{1} << 52) - 1));
  return std::bit_cast<double>(bits);
}

}  // namespace

bool rounds_to_nearest() noexcept {
  // Only to nearest do both sums round back to 1: upward rounds the first
  // above it, downward and toward zero round the second below it. Inexact is
  // the only exception raised, and no host unmasks that one.
  const float tiny = smallest_normal;
  return tiny + 1.0f == 1.0f - tiny;
}

double wall_clock_years(std::int32_t count) noexcept {
  // The hardware's division is the exact one, but only when rounding to
  // nearest; the long division serves every other mode.
  if (rounds_to_nearest()) return count / static_cast<double>(seconds_per_year);
  return nearest_quotient(count, seconds_per_year);
}

}  // namespace systemepc::pcsystem
