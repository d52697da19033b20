#include "pcsystem/wall_clock.h"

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

}  // namespace systemepc::pcsystem
