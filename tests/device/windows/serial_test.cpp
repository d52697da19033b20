// The serial line on Windows (CreateFile, DCB, COMMTIMEOUTS) under Wine,
// its COM port a pty whose other end wine_serial.py plays as the device:
// each question names what the device does, and the answer is read.
// SERIAL_TEST_PORT names the port; without it there is nothing to test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "device/transport.h"

namespace systemepc::core {
std::string_view library_path() noexcept { return ""; }
}  // namespace systemepc::core

namespace {

using systemepc::device::io;
namespace device = systemepc::device;

struct serial_case {
  const char* question;  // what the device is asked to do
  std::uint32_t deadline_ms;
  io result;
  const char* line;
};

const serial_case serial_cases[] = {
    {"answer\n", 3000, io::ok, "+1.2500E+00"},
    {"slowly\n", 3000, io::ok, "+1.25"},
    {"never\n", 300, io::timeout, ""},
    {"half\n", 300, io::timeout, ""},
    // The half line kept, completed by the rest.
    {"rest\n", 3000, io::ok, "+1.25"},
};

TEST(windows_serial, reads_the_answer_as_the_device_gives_it) {
  const char* port = std::getenv("SERIAL_TEST_PORT");
  if (port == nullptr) GTEST_SKIP() << "no SERIAL_TEST_PORT";
  device::transport t;
  ASSERT_EQ(t.open(device::serial_line{port, 19200, 'E', 1}), io::ok) << port;
  for (const serial_case& c : serial_cases) {
    SCOPED_TRACE(c.question);
    ASSERT_EQ(t.write(c.question, std::char_traits<char>::length(c.question), 1000), io::ok);
    char out[64];
    std::size_t size = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t.read_line(out, sizeof out, size, c.deadline_ms), c.result);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(c.deadline_ms) + std::chrono::seconds(5));
    EXPECT_STREQ(out, c.line);
  }
  t.close();
  EXPECT_EQ(t.open(device::serial_line{"COM99"}), io::failed);
}

}  // namespace
