// A driver's description as the host library reads it (host/description.h):
// what each line declares, which of them wins, the faults of malformed
// lines and how the file is found and read.
#include "host/description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "temporary_folder.h"

namespace systemepc::host {
namespace {

// Both ends of the 32-bit channel range serve as channels below, because comparing, walking or
// stepping past them is where int arithmetic would overflow.
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

// Uses EXPECT_TRUE since an ASSERT needs a function returning void: a text that fails to parse
// marks the test as failed with the parser's message, and the caller still goes on with d as the
// parser left it.
driver_description parsed(std::string_view text) {
  driver_description d;
  std::string error;
  EXPECT_TRUE(parse_description(text, "d.check", d, error)) << error;
  return d;
}

// What a description says of one operation and channel.
struct query {
  const char* op;
  std::int32_t channel;
  // Compared with moves() in the first loop below and with may_set() in the loops over outputs.
  bool expected;
};

TEST(driver_description, reads_what_each_line_declares) {
  // In "-5--1" the first dash is a sign, the second separates the two ends and the third is again
  // a sign, so the line declares -5 to -1 and then 7. The text also mixes blank lines, tabs and a
  // CR LF ending, which must not become part of a word.
  const driver_description d = parsed(
      "# a thermometer on input 0, a relay on output 2\n"
      "moving ea 0-2 # the comment ends the line\n"
      "moving ead -5--1 7\n"
      "\n"
      "   \t\n"
      "set sa all\n"
      "set\tsad 1 3-4\r\n"
      "set sb all\n"
      "never sb 0 2147483647\n"
      "never sa -2147483648\n"
      "calibration returns\n");
  // Channels just outside a declared range must answer false, as must an input with no line (eb),
  // an output (sa) and a word that is no operation at all (eab).
  for (const query& q : {query{"ea", 0, true},
                         {"ea", 2, true},
                         {"ea", 3, false},
                         {"ea", -1, false},
                         {"ead", -5, true},
                         {"ead", -1, true},
                         {"ead", 0, false},
                         {"ead", 7, true},
                         {"ead", 6, false},
                         {"eb", 0, false},
                         {"sa", 0, false},
                         {"eab", 0, false}}) {
    EXPECT_EQ(d.moves(q.op, q.channel), q.expected) << "moving " << q.op << " " << q.channel;
  }
  // A never line cuts single channels out of "all": sa loses int_min but keeps int_min + 1, and sb
  // loses 0 and int_max but keeps -1 and 1. An input (ea) or a mere prefix of an operation (s) is
  // not settable.
  for (const query& q : {query{"sa", int_max, true},
                         {"sa", 0, true},
                         {"sa", int_min, false},
                         {"sa", int_min + 1, true},
                         {"sad", 1, true},
                         {"sad", 2, false},
                         {"sad", 4, true},
                         {"sad", 5, false},
                         {"sb", 0, false},
                         {"sb", 1, true},
                         {"sb", -1, true},
                         {"sb", int_max, false},
                         {"ea", 0, false},
                         {"s", 1, false}}) {
    EXPECT_EQ(d.may_set(q.op, q.channel), q.expected) << "set " << q.op << " " << q.channel;
  }
  EXPECT_TRUE(d.calibration_returns());
}

TEST(driver_description, a_range_of_one_channel_is_that_channel) {
  // "-2--2" reads as -2 to -2. Equal ends are valid; only a first end above the last is refused.
  const driver_description d = parsed("set sa 3-3 -2--2\nmoving eb 0-0\n");
  for (const query& q : {query{"sa", 3, true},
                         {"sa", 2, false},
                         {"sa", 4, false},
                         {"sa", -2, true},
                         {"sa", -1, false},
                         {"sa", -3, false}}) {
    EXPECT_EQ(d.may_set(q.op, q.channel), q.expected) << "set " << q.op << " " << q.channel;
  }
  EXPECT_TRUE(d.moves("eb", 0));
  EXPECT_FALSE(d.moves("eb", 1));
}

TEST(driver_description, live_lines_name_the_channels_to_read) {
  const driver_description d =
      parsed("live ea 3 0-1 1\nlive ead -2--1\nlive ead 2147483392-2147483647\n");
  // The list comes back ascending and without duplicates: "3 0-1 1" names channel 1 twice and
  // gives 0, 1, 3.
  EXPECT_EQ(d.live_channels("ea"), (std::vector<std::int32_t>{0, 1, 3}));
  const std::vector<std::int32_t> real = d.live_channels("ead");
  // The two ead lines add up: 2 channels from -2--1 and 256 from 2147483392-2147483647. The limit
  // of 256 therefore holds for one word, not for the operation's total, and a range of exactly 256
  // still passes.
  ASSERT_EQ(real.size(), 258u);
  EXPECT_EQ(real[0], -2);
  EXPECT_EQ(real[1], -1);
  EXPECT_EQ(real[2], 2147483392);
  // The range ends at the largest int, so a loop that steps its counter beyond the last channel
  // would overflow here.
  EXPECT_EQ(real.back(), int_max);
  EXPECT_TRUE(d.live_channels("eb").empty());
  // Live says nothing of moving, and moving nothing of live.
  EXPECT_FALSE(d.moves("ea", 0));
  EXPECT_TRUE(parsed("moving ea 0").live_channels("ea").empty());
}

TEST(driver_description, never_wins_over_set_whatever_their_order) {
  // sad has its never line before its set line and sb after it, so a parser that let the later
  // line win would fail on sad channel 0.
  const driver_description d = parsed("never sad 0\nset sad all\nset sb 0-3\nnever sb 2\n");
  EXPECT_FALSE(d.may_set("sad", 0));
  EXPECT_TRUE(d.may_set("sad", 1));
  EXPECT_FALSE(d.may_set("sb", 2));
  EXPECT_TRUE(d.may_set("sb", 3));
  // A line of one output says nothing of another.
  EXPECT_FALSE(d.may_set("sa", 1));
}

TEST(driver_description, without_lines_is_the_safe_reading) {
  // A default-constructed description, an empty text and one of comments only must be alike: no
  // input moves, no output may be set, and calibration is not said to return.
  for (const driver_description& d :
       {driver_description{}, parsed(""), parsed("# nothing to declare\n\n")}) {
    for (std::string_view op : driver_description::inputs) {
      EXPECT_FALSE(d.moves(op, 0));
      EXPECT_FALSE(d.moves(op, int_min));
    }
    for (std::string_view op : driver_description::outputs) {
      EXPECT_FALSE(d.may_set(op, 1));
      // With no set line there is no channel to offer, so the answer is an empty optional, which a
      // caller must test before using it.
      EXPECT_FALSE(d.settable_channel(op, 9).has_value());
    }
    EXPECT_FALSE(d.calibration_returns());
  }
}

TEST(driver_description, settable_channel_is_the_nearest_one_it_may_set) {
  struct row {
    const char* text;
    std::int32_t preferred;
    std::optional<std::int32_t> expected;
  };
  // Nearest is by distance on both sides of the preferred channel. With 5-12 barred and 9
  // preferred, 4 is 5 away and 13 is 4 away, so 13 wins. With -7--3 and 100 allowed, 9 gives -3
  // (12 against 91) while 60 gives 100 (40 against 63). From int_min to int_max the distance is
  // 4294967295, more than a 32-bit int can hold.
  const row rows[] = {
      {"set sa all", 9, 9},
      {"set sa all\nnever sa 9", 9, 8},  // 8 and 10 as near: the lower
      {"set sa all\nnever sa 5-12", 9, 13},
      {"set sa all\nnever sa 0-12", 9, 13},
      {"set sa all\nnever sa -2147483648-12", 9, 13},
      {"set sa all\nnever sa 9-2147483647", 9, 8},
      {"set sa all\nnever sa all", 9, std::nullopt},
      {"set sa 2", 9, 2},
      {"set sa -7--3 100", 9, -3},
      {"set sa -7--3 100", 60, 100},
      {"set sa 2147483647", int_min, int_max},
      {"set sb 3", 9, std::nullopt},
  };
  for (const row& r : rows) {
    EXPECT_EQ(parsed(r.text).settable_channel("sa", r.preferred), r.expected) << r.text;
  }
}

TEST(driver_description, a_malformed_line_is_named_with_its_fault) {
  struct row {
    const char* text;
    const char* error;
  };
  const row rows[] = {
      {"movin ea 0", "d.check:1: unknown word 'movin' (moving, live, set, never or calibration)"},
      {"# first\n\nset sa 1\nMoving ea 0",
       "d.check:4: unknown word 'Moving' (moving, live, set, never or calibration)"},
      {"moving sa 1", "d.check:1: unknown operation 'sa' after 'moving' (an input: ea, ead or eb)"},
      {"set ead 1", "d.check:1: unknown operation 'ead' after 'set' (an output: sa, sad or sb)"},
      {"never csb 0",
       "d.check:1: unknown operation 'csb' after 'never' (an output: sa, sad or sb)"},
      {"set", "d.check:1: 'set' needs an operation and channels"},
      {"moving ea # no channel", "d.check:1: 'moving ea' needs channels"},
      {"set sa 1.5", "d.check:1: bad channel '1.5' (a decimal int, a range a-b or all)"},
      {"set sa one", "d.check:1: bad channel 'one' (a decimal int, a range a-b or all)"},
      {"set sa +1", "d.check:1: bad channel '+1' (a decimal int, a range a-b or all)"},
      {"set sa 0x10", "d.check:1: bad channel '0x10' (a decimal int, a range a-b or all)"},
      {"set sa 2147483648",
       "d.check:1: bad channel '2147483648' (a decimal int, a range a-b or all)"},
      {"set sa -2147483649",
       "d.check:1: bad channel '-2147483649' (a decimal int, a range a-b or all)"},
      {"set sa 1 2 x", "d.check:1: bad channel 'x' (a decimal int, a range a-b or all)"},
      {"set sa 3-1", "d.check:1: bad range '3-1' (its first channel is above its last)"},
      {"set sa -1--5", "d.check:1: bad range '-1--5' (its first channel is above its last)"},
      {"set sa 1-", "d.check:1: bad range '1-' (two decimal ints a-b)"},
      {"set sa 1-all", "d.check:1: bad range '1-all' (two decimal ints a-b)"},
      {"set sa 1-2-3", "d.check:1: bad range '1-2-3' (two decimal ints a-b)"},
      // A dash that follows no digit is no range's: the word is a bad channel.
      {"set sa x-5", "d.check:1: bad channel 'x-5' (a decimal int, a range a-b or all)"},
      {"set sa --5", "d.check:1: bad channel '--5' (a decimal int, a range a-b or all)"},
      {"live eb 0",
       "d.check:1: 'live eb' cannot be checked: eb's undefined answer 0 is also a reading (live "
       "takes ea or ead)"},
      {"live sad 0", "d.check:1: unknown operation 'sad' after 'live' (an analog input: ea or ead)"},
      {"live ea", "d.check:1: 'live ea' needs channels"},
      {"live ea 0-256",
       "d.check:1: too many channels in '0-256' after 'live' (the check reads each: 256 at most)"},
      {"live ead all",
       "d.check:1: too many channels in 'all' after 'live' (the check reads each: 256 at most)"},
      {"calibration", "d.check:1: 'calibration' needs 'returns'"},
      {"calibration blocks",
       "d.check:1: unknown word 'blocks' after 'calibration' (only 'returns')"},
      {"calibration returns now", "d.check:1: unexpected word 'now' after 'calibration returns'"},
      {"set sa \x01\xE9",
       "d.check:1: bad channel '\\x01\\xe9' (a decimal int, a range a-b or all)"},
  };
  for (const row& r : rows) {
    driver_description d;
    // Gives d a declaration before the parse, so that the last check can tell a description left
    // alone from one that a failed parse cleared or replaced.
    d.add_set("sb", {0, 0});
    std::string error;
    EXPECT_FALSE(parse_description(r.text, "d.check", d, error)) << r.text;
    // The whole message is compared, so a change to the parser's wording must be made in these
    // rows too.
    EXPECT_EQ(error, r.error) << r.text;
    // A description that does not read is not half taken.
    EXPECT_TRUE(d.may_set("sb", 0)) << r.text;
  }
}

TEST(driver_description, is_read_from_its_file) {
  const testing::temporary_folder folder("description_test");
  // An empty path would turn the names below into relative ones and write the files into the
  // current folder, so the test stops here.
  ASSERT_FALSE(folder.path().empty());
  const std::string good = (folder.path() / "good.check").string();
  const std::string bad = (folder.path() / "bad.check").string();
  const std::string missing = (folder.path() / "missing.check").string();
  // The temporary stream closes at the end of its statement, so the file is complete before it is
  // read. Binary mode keeps the CR LF and the lone LF as written on every platform.
  std::ofstream(good, std::ios::binary) << "moving eb 4\r\nset sb 1\n";
  std::ofstream(bad, std::ios::binary) << "set sb 1\nset sb x\n";

  driver_description d;
  std::string error;
  EXPECT_TRUE(read_description(good, d, error)) << error;
  EXPECT_TRUE(d.moves("eb", 4));
  EXPECT_TRUE(d.may_set("sb", 1));

  EXPECT_FALSE(read_description(bad, d, error));
  // The path takes the place that "d.check" has in the parsed texts, and the number is that of the
  // second line, as the first one is valid.
  EXPECT_EQ(error, bad + ":2: bad channel 'x' (a decimal int, a range a-b or all)");

  EXPECT_FALSE(read_description(missing, d, error));
  // rfind with position 0 tests for a prefix only: the reason that follows is left open, as it may
  // differ between systems.
  EXPECT_EQ(error.rfind(missing + ": cannot be read: ", 0), 0u) << error;

  EXPECT_TRUE(description_present(good));
  EXPECT_FALSE(description_present(missing));
}

// A description that is there but cannot be opened is not taken as absent:
// reading it says why (a loop of links stops even root).
TEST(driver_description, one_that_cannot_be_opened_is_present) {
  const testing::temporary_folder folder("description_test");
  ASSERT_FALSE(folder.path().empty());
  const std::filesystem::path loop = folder.path() / "loop.check";
  std::error_code failed;
  // The link points to itself, so following it never reaches a file. This overload reports failure
  // through the error code instead of throwing, which lets the test skip where links cannot be
  // made.
  std::filesystem::create_symlink(loop, loop, failed);
  if (failed) GTEST_SKIP() << "no symbolic links here: " << failed.message();
  // Presence must not be decided by whether the file opens: a caller that took this one for absent
  // would go on without the description and never report why.
  EXPECT_TRUE(description_present(loop.string()));
  driver_description d;
  std::string error;
  EXPECT_FALSE(read_description(loop.string(), d, error));
  EXPECT_EQ(error.rfind(loop.string() + ": cannot be read: ", 0), 0u) << error;
}

}  // namespace
}  // namespace systemepc::host
