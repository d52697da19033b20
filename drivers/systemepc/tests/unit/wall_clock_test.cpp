/*
 * Checks the arithmetic that turns calendar fields into days, then into a signed 32-bit count of
 * seconds, and that count into a seconds field and a number of years. Fixed rows cover the epoch,
 * leap years and the limits of the count. The last two tests change the thread's floating-point
 * rounding mode, and each puts it back to nearest before moving on, since later code on the thread
 * would inherit it.
 */
#include "pcsystem/wall_clock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace systemepc::pcsystem {
namespace {

TEST(wall_clock, counts_local_fields_as_universal_time) {
  struct row {
    platform::local_time t;
    std::int32_t expected;
  };
  const row rows[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1970, 1, 1, 23, 59, 59}, 86399},
      {{1970, 3, 1, 0, 0, 0}, 59 * 86400},
      {{2000, 1, 1, 0, 0, 0}, 946684800},
      {{2000, 2, 29, 0, 0, 0}, 951782400},  // 2000 is a leap year
      {{2000, 3, 1, 0, 0, 0}, 951868800},
      {{2024, 7, 1, 12, 0, 0}, 1719835200},
      {{2038, 1, 19, 3, 14, 7}, INT32_MAX},
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{1901, 12, 13, 20, 45, 52}, INT32_MIN},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expected);
    EXPECT_EQ(wall_clock_seconds(r.t), r.expected);
  }
}

// The count keeps its low 32 bits: one second past INT32_MAX is 2^31, which reads as INT32_MIN.
TEST(wall_clock, past_2038_wraps_like_a_32_bit_counter) {
  EXPECT_EQ(wall_clock_seconds({2038, 1, 19, 3, 14, 8}), INT32_MIN);
  EXPECT_EQ(wall_clock_seconds({2038, 1, 19, 3, 14, 9}), INT32_MIN + 1);
  EXPECT_EQ(wall_clock_seconds({2106, 2, 7, 6, 28, 16}), 0);  // 2^32 seconds
  EXPECT_EQ(wall_clock_seconds({2106, 2, 7, 6, 28, 17}), 1);
}

TEST(wall_clock, leap_years_follow_the_gregorian_rules) {
  // 2100 is not a leap year: 28 February is followed by 1 March.
  EXPECT_EQ(days_from_epoch(2100, 3, 1) - days_from_epoch(2100, 2, 28), 1);
  // 2000 divides by 400 and keeps its 29 February, so the difference is 2; 1900 divides by 100 but
  // not by 400 and gives 1.
  EXPECT_EQ(days_from_epoch(2000, 3, 1) - days_from_epoch(2000, 2, 28), 2);
  EXPECT_EQ(days_from_epoch(2024, 3, 1) - days_from_epoch(2024, 2, 28), 2);
  EXPECT_EQ(days_from_epoch(1900, 3, 1) - days_from_epoch(1900, 2, 28), 1);
  EXPECT_EQ(days_from_epoch(2101, 1, 1) - days_from_epoch(2100, 1, 1), 365);
  EXPECT_EQ(days_from_epoch(2001, 1, 1) - days_from_epoch(2000, 1, 1), 366);
  // 370 years of 365 days make 135050, and the 90 leap days from 1600 to 1969 bring it to 135140.
  EXPECT_EQ(days_from_epoch(1600, 1, 1), -135140);
}

// A negative count gives 0, not the remainder: -1 yields neither -1 nor 59.
TEST(wall_clock, seconds_field) {
  struct row {
    std::int32_t count, field;
  };
  const row rows[] = {{0, 0},         {59, 59}, {60, 0},       {1719837296, 56},
                      {INT32_MAX, 7}, {-1, 0},  {INT32_MIN, 0}};
  for (const row& r : rows) EXPECT_EQ(seconds_field(r.count), r.field) << r.count;
}

}  // namespace
}  // namespace systemepc::pcsystem

namespace systemepc::pcsystem {
namespace {

TEST(wall_clock, rounds_to_nearest_tells_the_threads_rounding_mode) {
  EXPECT_TRUE(rounds_to_nearest());
  for (const int mode : {FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(std::fesetround(mode), 0);
    EXPECT_FALSE(rounds_to_nearest());
    std::fesetround(FE_TONEAREST);
  }
  EXPECT_TRUE(rounds_to_nearest());
}

// The years of a count are count / 31557600.0 rounded to nearest, whatever
// the rounding mode: checked against the hardware's quotient to nearest.
TEST(wall_clock, years_are_the_nearest_quotient_in_every_rounding_mode) {
  // Includes exact quotients (31557600 gives 1, 15778800 gives 0.5, 47336400 gives 1.5) and both
  // ends of the range.
  std::vector<std::int32_t> counts = {
      0,         1,          -1,        59,        31557600,      -31557600,
      946684800, 1719835200, INT32_MAX, INT32_MIN, INT32_MIN + 1, 15778800,
      47336400};
  // The fixed seed gives the same counts on every run, so a failure can be repeated.
  std::mt19937 random(0x7965'6172);
  for (int i = 0; i < 200'000; ++i) counts.push_back(static_cast<std::int32_t>(random()));
  std::vector<double> nearest;
  for (const std::int32_t count : counts) {
    // Computed before any mode change: inside the loop below, this division would itself follow
    // the mode being tested.
    const double quotient = count / 31557600.0;
    nearest.push_back(quotient);
  }
  for (const int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(std::fesetround(mode), 0);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      // The counter moves only on a mismatch, and at most ten are reported for each mode. The
      // failure is not fatal, so the loop still reaches the line that restores the mode.
      if (std::bit_cast<std::uint64_t>(wall_clock_years(counts[i])) !=
              std::bit_cast<std::uint64_t>(nearest[i]) &&
          wrong++ < 10) {
        ADD_FAILURE() << "count " << counts[i];
      }
    }
    std::fesetround(FE_TONEAREST);
  }
}

}  // namespace
}  // namespace systemepc::pcsystem
