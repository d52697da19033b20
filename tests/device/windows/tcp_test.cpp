// The TCP transport on Windows (Winsock) against a simulator on 127.0.0.1:
// a device that answers, answers slowly, never answers, answers half a
// line and stops, disappears in the middle of an answer, or is not there.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/core.h"
#include "device/transport.h"

// No driver's file: no configuration, no device log.
namespace systemepc::core {
// Plays a measuring device on a loopback socket and checks what the transport's line reader makes
// of its behaviour. Each dialogue connects a new simulator, sends it a question, then lets the
// device answer from a second thread while the test's own thread waits in read_line. The result,
// the text and the time taken are compared with the case's row. A second test covers what stays
// buffered between reads and an open on a port nobody holds.
std::string_view library_path() noexcept { return ""; }
}  // namespace systemepc::core

namespace {

using systemepc::device::io;
namespace device = systemepc::device;
using clock_type = std::chrono::steady_clock;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class simulator {
 public:
  simulator() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one; getsockname below reads back
    // which.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~simulator() {
    disappear();
    closesocket(listener_);
    WSACleanup();
  }
  io connect(device::transport& t) {
    const io result = t.open(device::network_address{"127.0.0.1", port_}, 2000);
    // Accepting after open on the same thread works because the system completes the handshake
    // from the listen queue. When open fails there may be nothing to accept, and this call would
    // block.
    if (result == io::ok) connection_ = accept(listener_, nullptr, nullptr);
    return result;
  }
  void say(const std::string& bytes) const {
    send(connection_, bytes.data(), static_cast<int>(bytes.size()), 0);
  }
  std::string hear() const {
    // Reads byte by byte so that nothing past the newline is consumed; a closed connection or an
    // error ends it with what came so far.
    std::string got;
    char c = 0;
    while ((got.empty() || got.back() != '\n') && recv(connection_, &c, 1, 0) == 1) got += c;
    return got;
  }
  void disappear() {
    if (connection_ != INVALID_SOCKET) closesocket(connection_);
    // Makes a second call harmless: the destructor calls this again after a case has already hung
    // up.
    connection_ = INVALID_SOCKET;
  }
  std::uint16_t port() const { return port_; }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET connection_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
};

struct dialogue_case {
  const char* name;
  std::function<void(simulator&)> device;
  std::uint32_t deadline_ms;
  io result;
  const char* line;
};

const dialogue_case dialogue_cases[] = {
    {"answers", [](simulator& s) { s.say("+1.2500E+00\r\n"); }, 2000, io::ok, "+1.2500E+00"},
    {"answers_slowly",
     [](simulator& s) {
       // The pieces arrive after about 150 and 300 ms, well within the 3000 ms deadline, and must
       // come out joined as "+1.25".
       pause_ms(150);
       s.say("+1.2");
       pause_ms(150);
       s.say("5\n");
     },
     3000, io::ok, "+1.25"},
    {"never_answers", [](simulator&) {}, 300, io::timeout, ""},
    {"answers_half_a_line", [](simulator& s) { s.say("+1.2"); }, 300, io::timeout, ""},
    {"disappears_mid_answer",
     [](simulator& s) {
       s.say("+1.2");
       pause_ms(100);
       s.disappear();
     },
     3000, io::closed, ""},
};

TEST(windows_tcp, reads_the_answer_as_the_device_gives_it) {
  for (const dialogue_case& c : dialogue_cases) {
    SCOPED_TRACE(c.name);
    simulator device;
    device::transport t;
    ASSERT_EQ(device.connect(t), io::ok);
    ASSERT_EQ(t.write("MEAS?\n", 6, 1000), io::ok);
    EXPECT_EQ(device.hear(), "MEAS?\n");
    std::thread answering([&] { c.device(device); });
    char out[64];
    std::size_t size = 99;
    const auto start = clock_type::now();
    const io result = t.read_line(out, sizeof out, size, c.deadline_ms);
    const auto took = clock_type::now() - start;
    // Joined before the checks and the close, since the thread uses the simulator and the case by
    // reference.
    answering.join();
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(out, c.line);
    EXPECT_LT(took, std::chrono::milliseconds(c.deadline_ms) + std::chrono::seconds(5));
    t.close();
  }
}

TEST(windows_tcp, keeps_a_half_line_and_says_closed_when_nothing_listens) {
  simulator device;
  device::transport t;
  ASSERT_EQ(device.connect(t), io::ok);
  device.say("+1.2");
  char out[32];
  std::size_t size = 0;
  EXPECT_EQ(t.read_line(out, sizeof out, size, 200), io::timeout);
  // Completes the kept "+1.2" to "+1.25"; "next" arrives with it and must wait for the following
  // read.
  device.say("5\nnext\n");
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_STREQ(out, "+1.25");
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_STREQ(out, "next");
  t.close();
  // A listener's port once it is gone: nothing listens there.
  std::uint16_t port = 0;
  {
    // The inner scope closes this listener before the open below, while the outer simulator keeps
    // Winsock started.
    simulator gone;
    port = gone.port();
  }
  device::transport refused;
  EXPECT_EQ(refused.open(device::network_address{"127.0.0.1", port}, 2000), io::closed);
  EXPECT_FALSE(refused.is_open());
}

}  // namespace
