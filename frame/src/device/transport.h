// One connection to an instrument: a serial line or a TCP connection, with
// a deadline on every step. Kept in the driver's state as a plain object
// (no heap, no destructor: close() it in core::unload()). Nothing throws;
// every step says how it went as an io value. One thread at a time per
// transport (a serialized driver's core is).
#pragma once

#include <cstddef>
#include <cstdint>

namespace systemepc::device {

enum class io {
  ok,
  timeout,  // the deadline passed first
  closed,   // the peer went away (EOF, a hung-up line, a reset connection)
  failed,   // anything else: no such port, a refused setting, a line too long
};

// A serial line: the port ("/dev/ttyUSB0", "COM5"), its speed, parity
// ('N', 'E', 'O') and stop bits (1 or 2); always 8 data bits, no flow
// control.
struct serial_line {
  const char* port;
  std::uint32_t baud = 9600;
  char parity = 'N';
  int stop_bits = 1;
};

// A TCP peer: a host name or address, and a port.
struct network_address {
  const char* host;
  std::uint16_t port;
};

// What the OS gives a transport (device/<os>/channel.cpp).
struct channel {
  std::intptr_t handle = -1;  // a descriptor, a HANDLE or a SOCKET; -1: none
  bool socket = false;
};

class transport {
 public:
  // Opens the line (closing what was open). failed for a port that is not
  // there or a setting the OS refuses (an unknown speed).
  io open(const serial_line& line) noexcept;
  // Connects within deadline_ms (the name's lookup itself is the OS's and
  // not bounded by it). timeout, closed (refused) or failed.
  io open(const network_address& address, std::uint32_t deadline_ms) noexcept;
  bool is_open() const noexcept { return channel_.handle != -1; }
  // Closes; what was received and not read is dropped.
  void close() noexcept;

  // Sends all the bytes within deadline_ms, or says why not.
  io write(const char* bytes, std::size_t size, std::uint32_t deadline_ms) noexcept;
  // One line: the bytes up to '\n' (a '\r' before it dropped),
  // NUL-terminated into out, without the end; size gets its length.
  // timeout when the deadline passes first (the part of a line received is
  // kept for the next read, not given as a line); failed when the line does
  // not fit in capacity - 1 (its bytes so far dropped); closed when the
  // peer went away. Bytes after the '\n' are kept for the next read.
  io read_line(char* out, std::size_t capacity, std::size_t& size,
               std::uint32_t deadline_ms) noexcept;
  // Exactly count bytes into out (no NUL), or timeout / closed / failed
  // (the bytes received kept for the next read as far as they fit).
  io read_bytes(char* out, std::size_t count, std::uint32_t deadline_ms) noexcept;
  // Drops what was received and not read yet, here and in the OS: before a
  // question, so that a late answer to an earlier one is not taken for its.
  void discard_input() noexcept;

 private:
  // Keeps bytes that were received and not read, at the front.
  void keep(const char* bytes, std::size_t size) noexcept;
  // Receives into the pending room, all of it read, by the deadline. When
  // nothing comes, logs the read's bytes so far (out, used) with the outcome
  // and, on a timeout, keeps them for the next read.
  io refill(const char* out, std::size_t used, std::uint64_t deadline) noexcept;

  channel channel_;
  char pending_[1024] = {};
  std::size_t pending_start_ = 0;
  std::size_t pending_end_ = 0;
};

// What the transport asks of the OS (device/<os>/channel.cpp). Deadlines
// are absolute, in milliseconds of now_ms().
namespace os {
std::uint64_t now_ms() noexcept;
io open_serial(const serial_line& line, channel& out) noexcept;
io open_tcp(const network_address& address, std::uint64_t deadline, channel& out) noexcept;
void close(channel& c) noexcept;
// Sends some bytes (at least one) by the deadline: sent gets how many.
io send(const channel& c, const char* bytes, std::size_t size, std::uint64_t deadline,
        std::size_t& sent) noexcept;
// Receives what has come, at least one byte, by the deadline.
io receive(const channel& c, char* out, std::size_t capacity, std::uint64_t deadline,
           std::size_t& received) noexcept;
// Drops what the OS holds received and not read.
void discard_input(const channel& c) noexcept;
}  // namespace os

}  // namespace systemepc::device
