#include "textnum/rounding.h"

#include "bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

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
      {8388607.75, 8388608},  // narrows to 2^23, the even neighbour
      // From 2^23 to 2^24 every float is an integer: narrowing decides alone.
      {8388608.0, 8388608},
      {8388608.5, 8388608},  // a tie, to the even float
      {8388609.5, 8388610},
      {-8388609.5, -8388610},
      {12582911.0, 12582911},
      {-12582911.25, -12582911},
      {16777215.0, 16777215},  // the largest float below 2^24
      {16777215.5, 16777216},  // narrows up to 2^24
      {-16777215.0, -16777215},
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

namespace systemepc::textnum {
namespace {

using testing::bits_of;

// Doubles where narrowing has something to decide: ties, the edges of the
// float range and of the subnormals, NaNs with payloads.
std::vector<double> edge_doubles() {
  std::vector<double> all = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             -0.1,
                             1e300,
                             -1e300,
                             1e-300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             0x1.fffffep127,
                             0x1.ffffffp127,
                             0x1.fffffefffffffp127,
                             0x1p-149,
                             0x1p-150,
                             0x1.0000000000001p-150,
                             0x1.8p-149,
                             0x1p-126,
                             0x1.fffffcp-127,
                             0x1.fffffep-127,
                             16777217.0,
                             16777219.0,
                             0.49999999,
                             2147483647.0};
  for (const std::uint64_t nan :
       {0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF0000000000001ull, 0x7FF4000000000000ull,
        0x7FFFFFFFFFFFFFFFull, 0xFFF0000020000000ull}) {
    all.push_back(std::bit_cast<double>(nan));
  }
  return all;
}

// What the hardware gives when it rounds to nearest (a signalling NaN comes
// back quietened, as narrow() gives it).
float hardware(double d) { return static_cast<float>(d); }

TEST(narrow, equals_the_hardware_rounding_to_nearest) {
  std::vector<double> all = edge_doubles();
  std::mt19937_64 random(0x6e61'7272);
  for (int i = 0; i < 2'000'000; ++i) all.push_back(std::bit_cast<double>(random()));
  // Doubles near float midpoints, where a tie or its neighbours decide.
  for (int i = 0; i < 1'000'000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(f)) continue;
    const std::uint64_t midpoint = bits_of(static_cast<double>(f)) + (std::uint64_t{1} << 28);
    for (const std::uint64_t d : {midpoint - 1, midpoint, midpoint + 1})
      all.push_back(std::bit_cast<double>(d));
  }
  int shown = 0;
  for (const double d : all) {
    if (bits_of(narrow(d)) != bits_of(hardware(d)) && shown++ < 10) {
      ADD_FAILURE() << std::hex << "0x" << bits_of(d) << " narrows to 0x" << bits_of(narrow(d))
                    << ", the hardware gives 0x" << bits_of(hardware(d));
    }
  }
}

TEST(rounding, nothing_follows_the_thread_rounding_mode) {
  const std::vector<double> all = edge_doubles();
  std::vector<std::uint32_t> narrowed;
  std::vector<std::int32_t> channels, text_channels;
  for (const double d : all) {
    narrowed.push_back(bits_of(narrow(d)));
    channels.push_back(round_channel(d));
    text_channels.push_back(round_text_channel(hardware(d)));
  }
  for (const int mode : {FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(std::fesetround(mode), 0);
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(bits_of(narrow(all[i])), narrowed[i]) << all[i];
      EXPECT_EQ(round_channel(all[i]), channels[i]) << all[i];
    }
    std::fesetround(FE_TONEAREST);
    // round_text_channel takes a float: fed the values narrowed to nearest.
    ASSERT_EQ(std::fesetround(mode), 0);
    for (std::size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(round_text_channel(std::bit_cast<float>(narrowed[i])), text_channels[i]) << all[i];
    std::fesetround(FE_TONEAREST);
  }
}

}  // namespace
}  // namespace systemepc::textnum
