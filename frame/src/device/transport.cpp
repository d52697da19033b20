/*
 * Cuts the byte stream of a serial line or TCP connection into lines or blocks of a given size,
 * and logs each exchange. Reads take from pending_ first and call refill() for more once it is
 * empty. When a read times out, keep() puts the bytes it had already moved to the caller's buffer
 * back into pending_, so that the next read meets them again in order. Each call turns its time
 * limit into one absolute deadline, shared by all its steps.
 */
#include "device/transport.h"

#include <cstring>

#include "device/device_log.h"

namespace systemepc::device {

io transport::open(const serial_line& line) noexcept {
  close();
  const io result = os::open_serial(line, channel_);
  log::opened(line.port, result);
  return result;
}

io transport::open(const network_address& address, std::uint32_t deadline_ms) noexcept {
  close();
  const io result = os::open_tcp(address, os::now_ms() + deadline_ms, channel_);
  log::opened(address.host, result);
  return result;
}

void transport::close() noexcept {
  // open() calls this each time, so the test keeps a "closed" line out of the log when nothing was
  // open.
  if (channel_.handle != -1) {
    os::close(channel_);
    log::closed();
  }
  channel_ = {};
  pending_start_ = pending_end_ = 0;
}

io transport::write(const char* bytes, std::size_t size, std::uint32_t deadline_ms) noexcept {
  if (!is_open()) return io::failed;
  const std::uint64_t deadline = os::now_ms() + deadline_ms;
  std::size_t done = 0;
  io result = io::ok;
  // os::send() may take only part of the bytes. A size of 0 sends nothing and is logged as ok.
  while (done < size) {
    std::size_t sent = 0;
    result = os::send(channel_, bytes + done, size - done, deadline, sent);
    if (result != io::ok) break;
    done += sent;
  }
  // Logs the whole message with the outcome, even when only part of it went out.
  log::sent(bytes, size, result);
  return result;
}

void transport::keep(const char* bytes, std::size_t size) noexcept {
  // Before what is pending: moved to the back of the room first.
  const std::size_t pending = pending_end_ - pending_start_;
  // Cuts what does not fit from the end: of 1500 bytes with nothing pending, the first 1024 are
  // kept.
  if (size + pending > sizeof pending_)
    size = sizeof pending_ > pending ? sizeof pending_ - pending : 0;
  // The pending bytes move before the new ones are copied in, which would otherwise overwrite
  // them.
  std::memmove(pending_ + size, pending_ + pending_start_, pending);
  std::memcpy(pending_, bytes, size);
  pending_start_ = 0;
  pending_end_ = size + pending;
}

io transport::refill(const char* out, std::size_t used, std::uint64_t deadline) noexcept {
  // Nothing is lost here: both reads call this only once the pending bytes are used up.
  pending_start_ = pending_end_ = 0;
  std::size_t received = 0;
  const io result = os::receive(channel_, pending_, sizeof pending_, deadline, received);
  if (result != io::ok) {
    log::received(out, used, result);
    // Only a timeout can be followed by the rest of the same answer.
    if (result == io::timeout) keep(out, used);
    return result;
  }
  pending_end_ = received;
  return io::ok;
}

io transport::read_line(char* out, std::size_t capacity, std::size_t& size,
                        std::uint32_t deadline_ms) noexcept {
  size = 0;
  if (capacity > 0) out[0] = '\0';
  if (!is_open() || capacity == 0) return io::failed;
  const std::uint64_t deadline = os::now_ms() + deadline_ms;
  std::size_t used = 0;
  while (true) {
    while (pending_start_ < pending_end_) {
      const char c = pending_[pending_start_++];
      if (c == '\n') {
        // The '\r' was stored like any byte and is taken off once the '\n' shows that it ended the
        // line: "1.5\r\n" has 4 stored, and size becomes 3.
        if (used > 0 && out[used - 1] == '\r') --used;
        out[used] = '\0';
        size = used;
        log::received(out, used, io::ok);
        return io::ok;
      }
      // One place stays free for the NUL, so a capacity of 8 holds 7 bytes, a '\r' included. What
      // follows the byte that did not fit stays pending.
      if (used + 1 >= capacity) {
        log::received(out, used, io::failed);
        out[0] = '\0';
        return io::failed;
      }
      out[used++] = c;
    }
    if (const io result = refill(out, used, deadline); result != io::ok) {
      // Only after refill(), which still needs the bytes in out for the log and for keep().
      out[0] = '\0';
      return result;
    }
  }
}

io transport::read_bytes(char* out, std::size_t count, std::uint32_t deadline_ms) noexcept {
  if (!is_open()) return io::failed;
  const std::uint64_t deadline = os::now_ms() + deadline_ms;
  std::size_t used = 0;
  while (true) {
    const std::size_t pending = pending_end_ - pending_start_;
    // Takes no more than is wanted and leaves the rest pending. A count of 0 succeeds at once
    // without a receive.
    const std::size_t take = pending < count - used ? pending : count - used;
    std::memcpy(out + used, pending_ + pending_start_, take);
    pending_start_ += take;
    used += take;
    if (used == count) {
      log::received(out, used, io::ok);
      return io::ok;
    }
    if (const io result = refill(out, used, deadline); result != io::ok) return result;
  }
}

void transport::discard_input() noexcept {
  pending_start_ = pending_end_ = 0;
  if (is_open()) os::discard_input(channel_);
}

}  // namespace systemepc::device
