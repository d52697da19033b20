// The frame's transports against instruments that misbehave: a pty for the
// serial line and a TCP simulator on 127.0.0.1, each playing a device that
// answers, never answers, answers slowly, answers half a line and stops,
// or disappears in the middle of an answer.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/core.h"
#include "device/transport.h"
#include "peer.h"

// No driver's file: no configuration, no device log.
namespace systemepc::core {
std::string_view library_path() noexcept { return ""; }
}  // namespace systemepc::core

namespace systemepc::device_test {
namespace {

using device::io;
using clock_type = std::chrono::steady_clock;

// What a slow machine may add to a deadline: the tests judge how a read
// ended, and only roughly when.
constexpr auto margin = std::chrono::seconds(5);

struct dialogue_case {
  const char* name;
  std::function<void(peer&)> device;  // after it heard the question
  std::uint32_t deadline_ms;
  io result;
  const char* line;
};

const dialogue_case dialogue_cases[] = {
    {"answers", [](peer& p) { p.say("+1.2500E+00\r\n"); }, 2000, io::ok, "+1.2500E+00"},
    {"answers_slowly",
     [](peer& p) {
       pause_ms(150);
       p.say("+1.2");
       pause_ms(150);
       p.say("5\n");
     },
     3000, io::ok, "+1.25"},
    {"never_answers", [](peer&) {}, 300, io::timeout, ""},
    {"answers_half_a_line", [](peer& p) { p.say("+1.2"); }, 300, io::timeout, ""},
    {"disappears_mid_answer",
     [](peer& p) {
       p.say("+1.2");
       pause_ms(100);
       p.disappear();
     },
     3000, io::closed, ""},
    {"keeps_a_bare_cr_inside", [](peer& p) { p.say("a\rb\r\n"); }, 2000, io::ok, "a\rb"},
};

class transport_test : public ::testing::TestWithParam<kind> {
 protected:
  static void SetUpTestSuite() { signal(SIGPIPE, SIG_DFL); }  // a SIGPIPE would end the test
  void SetUp() override { ASSERT_EQ(device.connect(t), io::ok) << name_of(GetParam()); }
  void TearDown() override { t.close(); }

  peer device{GetParam()};
  device::transport t;
};

TEST_P(transport_test, reads_the_answer_as_the_device_gives_it) {
  for (const dialogue_case& c : dialogue_cases) {
    SCOPED_TRACE(c.name);
    peer fresh(GetParam());
    device::transport line;
    ASSERT_EQ(fresh.connect(line), io::ok);
    ASSERT_EQ(line.write("MEAS?\n", 6, 1000), io::ok);
    EXPECT_EQ(fresh.hear(), "MEAS?\n");
    std::thread answering([&] { c.device(fresh); });
    char out[64];
    std::size_t size = 99;
    const auto start = clock_type::now();
    const io result = line.read_line(out, sizeof out, size, c.deadline_ms);
    const auto took = clock_type::now() - start;
    answering.join();
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(out, c.line);
    EXPECT_EQ(size, std::string(c.line).size());
    EXPECT_LT(took, std::chrono::milliseconds(c.deadline_ms) + margin);
    if (result == io::timeout) {
      EXPECT_GE(took, std::chrono::milliseconds(c.deadline_ms - 50));
    }
    line.close();
  }
}

TEST_P(transport_test, keeps_a_half_line_for_the_next_read_and_lines_after_a_newline) {
  device.say("+1.2");
  char out[64];
  std::size_t size = 0;
  EXPECT_EQ(t.read_line(out, sizeof out, size, 200), io::timeout);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(size, 0u);
  device.say("5\nsecond\r\nthi");
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_STREQ(out, "+1.25");
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_STREQ(out, "second");
  device.say("rd\n");
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_STREQ(out, "third");
}

TEST_P(transport_test, refuses_a_line_longer_than_its_room) {
  device.say("0123456789\nok\n");
  char out[8];
  std::size_t size = 0;
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::failed);
  EXPECT_EQ(size, 0u);
  char wide[16];
  device.say("1234567\n");
  // The rest of the long line, then the next ones.
  EXPECT_EQ(t.read_line(wide, sizeof wide, size, 2000), io::ok);
  EXPECT_STREQ(wide, "89");
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_STREQ(out, "ok");
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);  // exactly capacity - 1
  EXPECT_STREQ(out, "1234567");
}

TEST_P(transport_test, reads_exactly_a_count_of_bytes) {
  std::thread answering([&] {
    device.say(std::string("\x01\x00\x02", 3));
    pause_ms(100);
    device.say("\x03\n\x04");
  });
  char out[5] = {};
  EXPECT_EQ(t.read_bytes(out, 5, 3000), io::ok);
  answering.join();
  EXPECT_EQ(std::string(out, 5), std::string("\x01\x00\x02\x03\n", 5));
  // Short of the count: timeout, and the bytes kept.
  EXPECT_EQ(t.read_bytes(out, 2, 200), io::timeout);
  device.say("\x05");
  EXPECT_EQ(t.read_bytes(out, 2, 2000), io::ok);
  EXPECT_EQ(std::string(out, 2), "\x04\x05");
}

TEST_P(transport_test, drops_what_came_before_a_new_question) {
  device.say("late answer\n");
  pause_ms(100);
  t.discard_input();
  device.say("fresh\n");
  char out[32];
  std::size_t size = 0;
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_STREQ(out, "fresh");
}

TEST_P(transport_test, says_closed_when_the_device_went_away) {
  device.disappear();
  char out[32];
  std::size_t size = 0;
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::closed);
  // Writing to it ends as closed, not in SIGPIPE; a big write too.
  const std::string big(1 << 20, 'x');
  io result = io::ok;
  for (int i = 0; i < 20 && result == io::ok; ++i) result = t.write(big.data(), big.size(), 2000);
  EXPECT_EQ(result, io::closed);
}

TEST_P(transport_test, steps_on_a_closed_transport_fail) {
  t.close();
  EXPECT_FALSE(t.is_open());
  char out[8];
  std::size_t size = 0;
  EXPECT_EQ(t.write("x", 1, 100), io::failed);
  EXPECT_EQ(t.read_line(out, sizeof out, size, 100), io::failed);
  EXPECT_EQ(t.read_bytes(out, 1, 100), io::failed);
}

INSTANTIATE_TEST_SUITE_P(transports, transport_test, ::testing::Values(kind::serial, kind::network),
                         [](const auto& info) { return std::string(name_of(info.param)); });

TEST(serial_line, takes_the_parities_stop_bits_and_speeds_it_knows) {
  struct setting_case {
    std::uint32_t baud;
    char parity;
    int stop_bits;
    io result;
  };
  const setting_case cases[] = {
      {9600, 'N', 1, io::ok},      {19200, 'E', 2, io::ok},    {115200, 'O', 1, io::ok},
      {12345, 'N', 1, io::failed}, {9600, 'X', 1, io::failed}, {9600, 'N', 3, io::failed},
  };
  peer pty(kind::serial);
  for (const setting_case& c : cases) {
    device::transport t;
    EXPECT_EQ(t.open(device::serial_line{pty.port(), c.baud, c.parity, c.stop_bits}), c.result)
        << c.baud << ' ' << c.parity << ' ' << c.stop_bits;
    EXPECT_EQ(t.is_open(), c.result == io::ok);
    t.close();
  }
  device::transport t;
  EXPECT_EQ(t.open(device::serial_line{"/nonexistent/ttyX"}), io::failed);
  EXPECT_FALSE(t.is_open());
}

TEST(network_address, says_closed_when_nothing_listens_and_failed_for_no_such_host) {
  // A port just freed: nothing listens there.
  std::uint16_t port = 0;
  {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::close(s);
  }
  device::transport t;
  EXPECT_EQ(t.open(device::network_address{"127.0.0.1", port}, 2000), io::closed);
  EXPECT_EQ(t.open(device::network_address{"no-such-host.invalid", 80}, 2000), io::failed);
  EXPECT_FALSE(t.is_open());
}

}  // namespace
}  // namespace systemepc::device_test
