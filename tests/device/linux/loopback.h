// A TCP listener on 127.0.0.1, on a port the system picks: where the tests'
// simulated instruments wait for the transport to connect.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace systemepc::device_test {

// The listening descriptor, taking up to backlog connections at once; port
// is set to the port it listens on.
inline int loopback_listener(int backlog, std::uint16_t& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, backlog);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

}  // namespace systemepc::device_test
