// The transport on Linux: termios for a serial line, a non-blocking socket
// for TCP, poll(2) for every deadline.
#include "device/transport.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace systemepc::device {

namespace {

// Signed, so that remaining() can subtract past a deadline and see a negative number rather than a
// wrapped one.
std::int64_t now_ms() noexcept {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int remaining(std::int64_t until_ms) noexcept {
  const std::int64_t left = until_ms - now_ms();
  // A deadline already past gives 0: poll() looks once without waiting. A negative number would
  // make it wait without limit.
  return left < 0 ? 0 : static_cast<int>(left);
}

// B0 marks a rate that is not listed; open() refuses it before it touches the port.
speed_t speed_of(std::uint32_t baud) noexcept {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return B0;
  }
}

// Waits until the descriptor is ready for events; ok, timeout, closed or failed.
io wait_for(int descriptor, short events, std::int64_t until_ms) noexcept {
  // Only an interrupted poll() goes round again, with the remaining time recomputed.
  for (;;) {
    pollfd p{descriptor, events, 0};
    const int n = poll(&p, 1, remaining(until_ms));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return io::failed;
    if (n == 0) return io::timeout;
    // The wanted event is tested before the hang-up: POLLIN together with POLLHUP gives ok, so the
    // last bytes are read before the end is reported.
    if ((p.revents & events) != 0) return io::ok;
    if ((p.revents & (POLLHUP | POLLERR)) != 0) return io::closed;
    return io::failed;
  }
}

}  // namespace

io transport::open(const serial_line& line) noexcept {
  // What was open is closed before the new line is checked, so a failed open leaves the transport
  // closed, not on its old line.
  close();
  if (line.port == nullptr || line.port[0] == '\0') return io::failed;
  const speed_t speed = speed_of(line.baud);
  if (speed == B0) return io::failed;
  const int d = ::open(line.port, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (d < 0) return io::failed;
  termios t{};
  if (tcgetattr(d, &t) != 0) {
    ::close(d);
    return io::failed;
  }
  // Gives 8 data bits without translation, and sets VMIN to 1. An idle non-blocking line then
  // answers read() with EAGAIN, not 0, and fill() counts on that: it takes 0 bytes as the end.
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // Cleared first, since the port keeps the settings of its last user. After this, a parity other
  // than 'E' or 'O' means none, and stop bits other than 2 mean one.
  t.c_cflag &= ~(PARENB | PARODD | CSTOPB);
  if (line.parity == 'E') t.c_cflag |= PARENB;
  if (line.parity == 'O') t.c_cflag |= PARENB | PARODD;
  if (line.stop_bits == 2) t.c_cflag |= CSTOPB;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  if (tcsetattr(d, TCSANOW, &t) != 0) {
    ::close(d);
    return io::failed;
  }
  // Drops both what was received and what was still waiting to be sent under the old settings.
  tcflush(d, TCIOFLUSH);
  descriptor_ = d;
  socket_ = false;
  held_size_ = 0;
  return io::ok;
}

io transport::open(const network_address& address, std::uint32_t deadline_ms) noexcept {
  close();
  // Fixed before the name lookup, so the time the lookup takes is gone from the time left to
  // connect.
  const std::int64_t until = now_ms() + deadline_ms;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  char service[8];
  {
    unsigned value = address.port;
    char digits[8];
    int n = 0;
    // The digits come out last first and are then turned round: 4001 gives "1004", then "4001".
    // The do-while makes port 0 into "0", and the longest, 65535, fills 6 of the 8 bytes with its
    // NUL.
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) service[i] = digits[n - 1 - i];
    service[n] = '\0';
  }
  addrinfo* found = nullptr;
  if (address.host == nullptr || getaddrinfo(address.host, service, &hints, &found) != 0)
    return io::failed;
  io result = io::failed;
  // Tries the addresses in turn until one connects; the others are closed at the loop's end.
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int d = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d < 0) continue;
    if (connect(d, a->ai_addr, a->ai_addrlen) == 0 ||
        (errno == EINPROGRESS && wait_for(d, POLLOUT, until) == io::ok)) {
      // Ready for writing only says that the attempt has ended. SO_ERROR says how: 0 when
      // connected, else the reason, and the next address is tried.
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(d, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
        descriptor_ = d;
        socket_ = true;
        held_size_ = 0;
        result = io::ok;
        break;
      }
    } else if (remaining(until) == 0) {
      // The loop still goes on, but the later addresses get no waiting time, so one of them must
      // be connected by the time it is looked at.
      result = io::timeout;
    }
    ::close(d);
  }
  freeaddrinfo(found);
  return result;
}

void transport::close() noexcept {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  held_size_ = 0;
}

io transport::write(const char* bytes, std::size_t size, std::uint32_t deadline_ms) noexcept {
  if (descriptor_ < 0) return io::closed;
  // One deadline for the whole message, however many pieces it goes out in.
  const std::int64_t until = now_ms() + deadline_ms;
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would by
    // default end the process.
    const ssize_t n =
        socket_ ? send(descriptor_, bytes, size, MSG_NOSIGNAL) : ::write(descriptor_, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // No room in the OS: waits for some, then tries the same bytes again.
      const io waited = wait_for(descriptor_, POLLOUT, until);
      if (waited != io::ok) return waited;
      continue;
    }
    return n < 0 && (errno == EPIPE || errno == EIO || errno == ECONNRESET) ? io::closed
                                                                            : io::failed;
  }
  return io::ok;
}

// Adds what has come behind the bytes already held, at least one byte when ok. It reads first and
// waits only when nothing is there.
io transport::fill(std::int64_t until_ms) noexcept {
  // With no room left, read() would be asked for 0 bytes and answer 0, which would pass for the
  // end of the connection.
  if (held_size_ == sizeof held_) return io::failed;
  for (;;) {
    const ssize_t n = ::read(descriptor_, held_ + held_size_, sizeof held_ - held_size_);
    if (n > 0) {
      held_size_ += static_cast<std::size_t>(n);
      return io::ok;
    }
    if (n == 0) return io::closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const io waited = wait_for(descriptor_, POLLIN, until_ms);
      if (waited != io::ok) return waited;
      continue;
    }
    return errno == EIO || errno == ECONNRESET ? io::closed : io::failed;
  }
}

io transport::read_line(char* out, std::size_t capacity, std::size_t& size,
                        std::uint32_t deadline_ms) noexcept {
  size = 0;
  if (descriptor_ < 0) return io::closed;
  const std::int64_t until = now_ms() + deadline_ms;
  for (;;) {
    // A line may come in pieces and several lines in one. Each round searches what is held from
    // the front, and fill() is called only while there is no '\n'.
    const void* end = std::memchr(held_, '\n', held_size_);
    if (end != nullptr) {
      const std::size_t line = static_cast<std::size_t>(static_cast<const char*>(end) - held_);
      std::size_t length = line;
      // For "OK\r\n", line is 3 and length 2; 4 bytes then leave held_.
      if (length > 0 && held_[length - 1] == '\r') --length;
      // A line too long for out still leaves held_ with its '\n', so the next read starts at the
      // following line.
      const bool fits = length < capacity;
      if (fits) {
        std::memcpy(out, held_, length);
        out[length] = '\0';
        size = length;
      }
      held_size_ -= line + 1;
      // The rest moves to the front, where the next search begins. The ranges can overlap, hence
      // memmove().
      std::memmove(held_, held_ + line + 1, held_size_);
      return fits ? io::ok : io::failed;
    }
    if (held_size_ >= capacity) return io::failed;
    // On a timeout the part of the line received stays in held_, and the next call goes on from
    // it.
    const io filled = fill(until);
    if (filled != io::ok) return filled;
  }
}

io transport::read_bytes(char* out, std::size_t count, std::uint32_t deadline_ms) noexcept {
  if (descriptor_ < 0) return io::closed;
  const std::int64_t until = now_ms() + deadline_ms;
  std::size_t done = 0;
  while (done < count) {
    // Held bytes are used up first; the device is read only when none are left.
    if (held_size_ == 0) {
      const io filled = fill(until);
      if (filled != io::ok) return filled;
    }
    // The smaller of what is held and what is still wanted: with 10 held and 4 wanted, 4 are
    // copied and 6 move to the front for the next read.
    const std::size_t take = held_size_ < count - done ? held_size_ : count - done;
    std::memcpy(out + done, held_, take);
    done += take;
    held_size_ -= take;
    std::memmove(held_, held_ + take, held_size_);
  }
  return io::ok;
}

}  // namespace systemepc::device
