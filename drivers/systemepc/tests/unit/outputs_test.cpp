/*
 * Checks what the output calls sa, sad and sb store, return and ask of the CD drives, and what
 * rsa, rsad and rsb read back. The drive requests land as texts in the recording fake, and each
 * test compares that list with the one it expects. sa and sad each have one stored value, while
 * rsb reads the table the fixture shares with the system.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <bit>
#include <cstring>
#include <limits>

#include "bits.h"
#include "fakes.h"

namespace systemepc::testing {
namespace {

// What the core asks of the CD drives for one set; the platform's tests
// check the OS calls each request makes.
using calls = std::vector<std::string>;
// Test rows refer to these lists by reference, so they must outlive the rows.
const calls tray_open = {"open the first door"};
const calls tray_close = {"close the first door"};
const calls rescan_only = {"rescan"};

class outputs : public ::testing::Test, public fake_system {};

TEST_F(outputs, start_at_zero) {
  EXPECT_EQ(system.rsa(0), 0);
  EXPECT_EQ(system.rsad(0), 0.0);
  for (std::int32_t channel = 0; channel < 9; ++channel) EXPECT_EQ(system.rsb(channel), 0);
}

TEST_F(outputs, sa_stores_whatever_the_channel_and_touches_no_drive) {
  system.sad(1, 2.5);
  EXPECT_EQ(system.sa(5, 42), 42);
  EXPECT_EQ(system.sa(0, 1), 1);
  EXPECT_EQ(system.sa(INT_MIN, -7), -7);
  // There is a single stored value behind all channels: the last write, -7 on INT_MIN, is what
  // each of them reads.
  for (const std::int32_t channel : {0, -3, 17}) EXPECT_EQ(system.rsa(channel), -7);
  EXPECT_EQ(system.rsad(0), 2.5);
  EXPECT_TRUE(cd_drives.calls.empty());
}

TEST_F(outputs, sad_channel_one_stores_the_double_bit_for_bit) {
  const double denormal = std::numeric_limits<double>::denorm_min();
  for (const double value : {0.1, -0.0, denormal, std::numeric_limits<double>::infinity(),
                             std::bit_cast<double>(0x7FF8000000000ABCull)}) {
    // Bits are compared because == would take -0.0 for 0.0 and would fail on a NaN even when it
    // came back unchanged.
    EXPECT_EQ(bits_of(system.sad(1, value)), bits_of(value));
    EXPECT_EQ(bits_of(system.rsad(7)), bits_of(value));
  }
  EXPECT_EQ(system.rsa(0), 0);
  EXPECT_TRUE(cd_drives.calls.empty());
}

// The values 9 and 1.25 are stored first so that a stray write would show; 3.5 is returned but
// kept nowhere.
TEST_F(outputs, sad_on_other_channels_changes_nothing) {
  system.sa(0, 9);
  system.sad(1, 1.25);
  for (const std::int32_t channel : {2, -1, INT_MAX, INT_MIN})
    EXPECT_EQ(system.sad(channel, 3.5), 3.5);
  EXPECT_EQ(system.rsa(0), 9);
  EXPECT_EQ(system.rsad(0), 1.25);
  EXPECT_TRUE(cd_drives.calls.empty());
}

// The value is rounded to an integer and anything but zero opens the tray. 0.5 opens it, so a half
// goes away from zero, not to the even 0. Nothing is stored, hence rsad stays at 0.0.
TEST_F(outputs, sad_channel_zero_moves_the_tray_and_returns_its_argument) {
  struct row {
    double value;
    const calls& expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const row rows[] = {
      {0.5, tray_open},   // rounds to 1
      {0.4, tray_close},  // rounds to 0
      {-0.5, tray_open},  // rounds to -1
      {1e10, tray_open},  // out of range: -2147483648
      {nan, tray_open},  {0.0, tray_close},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    cd_drives.calls.clear();
    EXPECT_EQ(bits_of(system.sad(0, r.value)), bits_of(r.value));
    EXPECT_EQ(cd_drives.calls, r.expected);
    EXPECT_EQ(system.rsad(0), 0.0);
  }
}

// On channel 0 any non-zero value opens, negative ones included. On the other channels the value
// plays no part in the request, only in the result.
TEST_F(outputs, sb_asks_for_the_door_on_channel_zero_and_a_rescan_elsewhere) {
  struct row {
    std::int32_t channel, value;
    const calls& expected;
  };
  const row rows[] = {
      {0, 1, tray_open},   {0, 5, tray_open},    {0, -1, tray_open},        {0, 0, tray_close},
      {1, 1, rescan_only}, {-4, 0, rescan_only}, {INT_MIN, 1, rescan_only},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.channel << ", " << r.value);
    cd_drives.calls.clear();
    EXPECT_EQ(system.sb(r.channel, r.value), r.value);
    EXPECT_EQ(cd_drives.calls, r.expected);
  }
}

// The tray's last command is not remembered, so a repeated one is sent again.
TEST_F(outputs, every_call_sends_its_door_command) {
  system.sb(0, 1);
  system.sb(0, 1);
  const calls twice = {"open the first door", "open the first door"};
  EXPECT_EQ(cd_drives.calls, twice);
}

TEST_F(outputs, readback_table_is_read_not_written) {
  // The system was built before these writes, so reading them back shows that it looks at the
  // table itself and not at a copy.
  for (std::int32_t channel = 0; channel < 9; ++channel) readback_table[channel] = 100 + channel;
  system.sb(0, 1);
  system.sb(3, 4);
  for (std::int32_t channel = 0; channel < 9; ++channel)
    EXPECT_EQ(system.rsb(channel), 100 + channel);
  for (std::int32_t channel = 0; channel < 9; ++channel)
    EXPECT_EQ(readback_table[channel], 100 + channel);
}

TEST_F(outputs, readback_outside_the_table_reads_zero) {
  // Filled with -1 so that a channel clamped into the table would read -1 instead of the expected
  // 0.
  for (std::int32_t channel = 0; channel < 9; ++channel) readback_table[channel] = -1;
  for (const std::int32_t channel : {-1, 9, 10, INT_MAX, INT_MIN})
    EXPECT_EQ(system.rsb(channel), 0);
}

}  // namespace
}  // namespace systemepc::testing
