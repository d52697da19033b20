/*
 * Sets the fake clock by hand and checks what the input reads ea, ead and eb answer on each kind
 * of channel. For ea and ead, channel 1 follows the uptime, channels 0 and 2 the local time, and
 * channel 3 the values last given to sa and sad. The system reads the clock through its service
 * callbacks, so a field changed in a test shows at the next read. Every test builds its own
 * fixture, so nothing set in one reaches another.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "fakes.h"

namespace systemepc::testing {
namespace {

class inputs : public ::testing::Test, public fake_system {};

TEST_F(inputs, undefined_channels_give_the_fixed_values) {
  for (const std::int32_t channel : {4, -1, INT_MAX, INT_MIN, 5, 1000}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(system.ea(channel), 777);
    EXPECT_EQ(system.ead(channel), -777.0);
  }
}

// Channel 1 is read first so that a result kept between calls would show up as 1000.0 on channel 4
// instead of -777.0.
TEST_F(inputs, ead_starts_from_the_undefined_value_on_every_call) {
  clock.uptime = 1000;
  EXPECT_EQ(system.ead(1), 1000.0);
  EXPECT_EQ(system.ead(4), -777.0);
  EXPECT_EQ(system.ead(-1), -777.0);
}

TEST_F(inputs, binary_input_zero_is_the_only_one_on) {
  EXPECT_EQ(system.eb(0), 1);
  for (const std::int32_t channel : {1, 2, -1, INT_MAX, INT_MIN}) EXPECT_EQ(system.eb(channel), 0);
}

// Both reads take the 32-bit count as signed: 3000000000 - 4294967296 = -1294967296. ead converts
// that signed value, so it turns negative along with ea rather than giving 3000000000.0.
TEST_F(inputs, uptime_keeps_its_32_bits) {
  struct row {
    std::uint32_t uptime;
    std::int32_t ea;
    double ead;
  };
  const row rows[] = {
      {1000, 1000, 1000.0},
      {2147483647u, 2147483647, 2147483647.0},
      {2147483648u, INT32_MIN, -2147483648.0},  // past 2^31 ms
      {3000000000u, -1294967296, -1294967296.0},
      {4294967295u, -1, -1.0},  // the last count before the wrap
      {0, 0, 0.0},              // and the wrap itself
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.uptime);
    clock.uptime = r.uptime;
    EXPECT_EQ(system.ea(1), r.ea);
    EXPECT_EQ(system.ead(1), r.ead);
  }
}

TEST_F(inputs, wall_clock_channels_follow_the_local_fields) {
  struct row {
    platform::local_time now;
    std::int32_t seconds;  // channel 2
    std::int32_t field;    // channel 0
  };
  const row rows[] = {
      {{1970, 1, 1, 0, 0, 0}, 0, 0},
      {{2000, 1, 1, 0, 0, 0}, 946684800, 0},
      {{2024, 7, 1, 12, 0, 0}, 1719835200, 0},
      {{2038, 1, 19, 3, 14, 7}, 2147483647, 7},
      {{2024, 7, 1, 12, 34, 56}, 1719837296, 56},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.seconds);
    clock.now = r.now;
    EXPECT_EQ(system.ea(2), r.seconds);
    // 31557600 is 365.25 days of 86400 seconds. The start of 2000 falls half a day short of 30
    // such years, hence the 29.99863 checked below.
    EXPECT_EQ(system.ead(2), r.seconds / 31557600.0);
    EXPECT_EQ(system.ea(0), r.field);
    EXPECT_EQ(system.ead(0), static_cast<double>(r.field));
  }
  clock.now = {2000, 1, 1, 0, 0, 0};
  EXPECT_NEAR(system.ead(2), 29.9986310746, 1e-10);
}

// The two outputs are kept apart: ea echoes what sa stored and ead what sad stored, so setting one
// leaves the other's echo alone.
TEST_F(inputs, channel_three_echoes_each_output_value) {
  EXPECT_EQ(system.ea(3), 0);
  EXPECT_EQ(system.ead(3), 0.0);
  system.sa(9, 123);
  EXPECT_EQ(system.ea(3), 123);
  EXPECT_EQ(system.ead(3), 0.0);
  system.sad(1, 0.1);
  EXPECT_EQ(system.ead(3), 0.1);
  EXPECT_EQ(system.ea(3), 123);
}

TEST_F(inputs, channel_three_keeps_a_nan_payload) {
  // A quiet NaN: on 32-bit x86 a double result passes the x87 stack, which
  // would quieten a signalling one.
  const std::uint64_t bits = 0xFFF8000000000123ull;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  system.sad(1, value);
  const double echoed = system.ead(3);
  std::uint64_t echoed_bits;
  std::memcpy(&echoed_bits, &echoed, sizeof echoed_bits);
  EXPECT_EQ(echoed_bits, bits);
}

TEST_F(inputs, reading_inputs_touches_no_cd_drive_and_no_notice) {
  for (std::int32_t channel = -1; channel <= 4; ++channel) {
    system.ea(channel);
    system.ead(channel);
    system.eb(channel);
  }
  EXPECT_TRUE(cd_drives.calls.empty());
  EXPECT_TRUE(notice.shown.empty());
}

}  // namespace
}  // namespace systemepc::testing
