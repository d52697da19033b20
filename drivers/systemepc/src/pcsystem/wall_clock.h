// The wall-clock seconds count: a local date and time counted as if it were
// universal time, by calendar arithmetic alone (no zone, no daylight saving).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace systemepc::pcsystem {

// Days from 1970-01-01 to the given Gregorian date (negative before it).
std::int64_t days_from_epoch(int year, int month, int day) noexcept;

// The count of seconds from 1970-01-01 00:00:00 to the reading, kept to its
// low 32 bits: exact from 1970 to 2038-01-19 03:14:07, and past that it
// wraps as a 32-bit counter does (2038-01-19 03:14:08 gives -2147483648).
std::int32_t wall_clock_seconds(const platform::local_time& t) noexcept;

// 0 to 59 for a count of 0 or more, 0 for a negative count.
std::int32_t seconds_field(std::int32_t count) noexcept;

// Seconds in a year of 365.25 days of 86400 seconds.
inline constexpr std::int32_t seconds_per_year = 31557600;

// The count in years: count / 31557600.0 rounded to nearest, ties to even,
// whatever rounding mode the calling thread has set.
double wall_clock_years(std::int32_t count) noexcept;

// Whether the calling thread rounds floating-point results to nearest, the
// default: cheap, so that the years take the hardware's division when they can.
bool rounds_to_nearest() noexcept;

}  // namespace systemepc::pcsystem
