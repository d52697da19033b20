#include "textnum/rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace systemepc::textnum {
namespace {

TEST(round_channel, halves_away_from_zero_after_narrowing) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct row {
    double x;
    std::int32_t expected;
  };
  const row rows[] = {
      {0.5, 1},
      {-0.5, -1},
      {2.5, 3},
      {-2.5, -3},
      {1.49999, 1},
      {0.49999999, 1},  // narrows to 0.5 first
      {0.4999999, 0},
      {-0.0, 0},
      {0.0, 0},
      {16777217.0, 16777216},
      {8388607.5, 8388608},  // the last float with a half
      {-8388607.5, -8388608},
      {2147483520.0, 2147483520},  // the largest float below 2^31
      {2147483647.0, INT32_MIN},   // narrows to 2^31
      {-2147483648.0, INT32_MIN},  // exactly the smallest int
      {-2147483904.0, INT32_MIN},  // the next float down: out of range
      {1e10, INT32_MIN},
      {-1e10, INT32_MIN},
      {1e300, INT32_MIN},  // too large for a float: an infinity
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
      {inf, INT32_MIN},
      {-inf, INT32_MIN},
      {1e-300, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    EXPECT_EQ(round_channel(r.x), r.expected);
  }
}

}  // namespace
}  // namespace systemepc::textnum
