// The instrument's end of a transport in the tests: the master side of a
// pty (the transport opens its slave as a serial line) or a TCP simulator
// on 127.0.0.1 (the transport connects to it). Either is a descriptor that
// the test's device reads and writes, and closes to disappear.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "device/transport.h"
#include "loopback.h"

namespace systemepc::device_test {

enum class kind { serial, network };

inline const char* name_of(kind k) { return k == kind::serial ? "pty" : "tcp"; }

class peer {
 public:
  explicit peer(kind k) : kind_(k) {
    if (k == kind::serial) {
      fd_ = posix_openpt(O_RDWR | O_NOCTTY);
      grantpt(fd_);
      unlockpt(fd_);
      port_ = ptsname(fd_);
      return;
    }
    listener_ = loopback_listener(1, tcp_port_);
  }
  peer(const peer&) = delete;
  peer& operator=(const peer&) = delete;
  ~peer() {
    disappear();
    if (listener_ >= 0) ::close(listener_);
  }

  // Opens the transport to this peer (and, for TCP, takes its connection).
  device::io connect(device::transport& t) {
    if (kind_ == kind::serial) return t.open(device::serial_line{port_.c_str(), 115200});
    const device::io result = t.open(device::network_address{"127.0.0.1", tcp_port_}, 2000);
    if (result == device::io::ok) fd_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return result;
  }

  void say(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // The bytes up to and with the next '\n' (or what came within a second).
  std::string hear() const {
    std::string got;
    char c = 0;
    while (got.empty() || got.back() != '\n') {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0 || ::read(fd_, &c, 1) != 1) break;
      got += c;
    }
    return got;
  }
  void disappear() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  kind which() const { return kind_; }
  const char* port() const { return port_.c_str(); }

 private:
  kind kind_;
  int fd_ = -1;
  int listener_ = -1;
  std::string port_;
  std::uint16_t tcp_port_ = 0;
};

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace systemepc::device_test
