// One connection to an instrument: a serial line or a TCP connection, with
// a deadline on every write and read. Library code: no exceptions, no heap;
// errors are answers, never thrown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace systemepc::device {

enum class io { ok, timeout, closed, failed };  // closed: the peer went away / EOF

struct serial_line {
  const char* port;
  std::uint32_t baud = 9600;
  char parity = 'N';  // 'N', 'E', 'O'
  int stop_bits = 1;  // 1 or 2
};

struct network_address {
  const char* host;
  std::uint16_t port;
};

// One connection, kept in the driver's state (a plain object, no heap).
class transport {
 public:
  io open(const serial_line& line) noexcept;
  io open(const network_address& address, std::uint32_t deadline_ms) noexcept;
  bool is_open() const noexcept { return descriptor_ >= 0; }
  void close() noexcept;
  // All bytes, or not ok.
  io write(const char* bytes, std::size_t size, std::uint32_t deadline_ms) noexcept;
  // One line: the bytes up to '\n' (a '\r' before it dropped), NUL-terminated,
  // without the end; size gets its length. timeout when the deadline passes
  // first; failed when it does not fit in capacity - 1; closed when the peer
  // went away. Bytes after the '\n' are kept for the next read.
  io read_line(char* out, std::size_t capacity, std::size_t& size,
               std::uint32_t deadline_ms) noexcept;
  // Exactly count bytes.
  io read_bytes(char* out, std::size_t count, std::uint32_t deadline_ms) noexcept;

 private:
  io fill(std::int64_t until_ms) noexcept;

  int descriptor_ = -1;
  bool socket_ = false;
  char held_[512] = {};
  std::size_t held_size_ = 0;
};

}  // namespace systemepc::device
