// The channel a text form's argument reaches, through the exports of the
// recording driver: analog stems read their channel as a real rounded to
// nearest even ("0.9" is 1, "$1" is 0, not a real), binary stems as an
// integer, low 32 bits ("$1" is 1, "0.9" is 0). Every text form, c and std.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/driver.h"

namespace {

namespace host = systemepc::host;

const host::driver& recording() {
  static const host::driver d(RECORDING_LIBRARY);
  return d;
}

std::string text_of(const host::value& v) {
  const char* t = std::get<const char*>(v);
  return t == nullptr ? "(null)" : t;
}

struct channel_case {
  const char* text;
  int analog;  // as a real, to nearest even
  int binary;  // as an integer, low 32 bits
};

const channel_case cases[] = {
    {"0.9", 1, 0},  {"$1", 0, 1},     {"%101", 0, 5},  {"2.5", 2, 2},        {"3.5", 4, 3},
    {"-0.5", 0, 0}, {" 1", 1, 1},     {"abc", 0, 0},   {"", 0, 0},           {"1e1", 10, 1},
    {"7", 7, 7},    {"4294967297", -2147483648, 1},    {"-1", -1, -1},
};

TEST(text_channels, analog_stems_read_a_real_rounded_to_even) {
  const host::driver& d = recording();
  ASSERT_TRUE(d.loaded()) << d.error();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("channel text \"") + c.text + "\"");
    for (const char* family : {"c", "std"}) {
      const std::string f = family;
      EXPECT_EQ(std::atof(text_of(d.call(f + "eadstr", {c.text})).c_str()), c.analog);
      d.call(f + "sadstr", {c.text, "0.25"});
      EXPECT_EQ(std::get<int>(d.call("rsa", {0})), c.analog) << f << "sadstr";
      EXPECT_EQ(std::get<double>(d.call("rsad", {0})), 0.25) << f << "sadstr";
      const std::string digit = c.analog >= 0 && c.analog <= 9 ? std::to_string(c.analog) : "";
      EXPECT_EQ(text_of(d.call(f + "neadstr", {c.text})), digit) << f << "neadstr";
      EXPECT_EQ(text_of(d.call(f + "nsadstr", {c.text})), digit) << f << "nsadstr";
    }
  }
}

TEST(text_channels, binary_stems_read_an_integer) {
  const host::driver& d = recording();
  ASSERT_TRUE(d.loaded()) << d.error();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("channel text \"") + c.text + "\"");
    for (const char* family : {"c", "std"}) {
      const std::string f = family;
      EXPECT_EQ(std::atof(text_of(d.call(f + "ebstr", {c.text})).c_str()), c.binary);
      d.call(f + "sbstr", {c.text, "3"});
      EXPECT_EQ(std::get<int>(d.call("rsb", {0})), c.binary) << f << "sbstr";
      const std::string digit = c.binary >= 0 && c.binary <= 9 ? std::to_string(c.binary) : "";
      EXPECT_EQ(text_of(d.call(f + "nebstr", {c.text})), digit) << f << "nebstr";
      EXPECT_EQ(text_of(d.call(f + "nsbstr", {c.text})), digit) << f << "nsbstr";
    }
  }
}

}  // namespace
