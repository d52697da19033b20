// Serial lines (termios) and TCP (sockets) on Linux: descriptors kept
// non-blocking, every wait a poll() bounded by the deadline. Nothing raises
// SIGPIPE: sockets send with MSG_NOSIGNAL, and a serial line or pty whose
// other end is gone answers write() with an error, not the signal.
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "device/transport.h"
#include "textnum/digits.h"

namespace systemepc::device::os {

namespace {

int fd_of(const channel& c) noexcept { return static_cast<int>(c.handle); }

// Milliseconds left until the deadline, for poll().
int left_ms(std::uint64_t deadline) noexcept {
  // The clock is read once, so the test and the subtraction agree. The numbers are unsigned:
  // without the test, a deadline already past would wrap to a huge wait.
  const std::uint64_t now = now_ms();
  if (now >= deadline) return 0;
  const std::uint64_t left = deadline - now;
  // poll() takes an int and reads a negative one as no limit, so a longer wait is cut to the
  // largest int.
  return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

// Waits for events on fd until the deadline: the events that came (revents),
// 0 on the deadline, -1 on an error.
int wait_for(int fd, short events, std::uint64_t deadline) noexcept {
  // A signal may break the wait. poll() then starts again with the time left worked out afresh, so
  // interruptions do not move the deadline.
  while (true) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, left_ms(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    // POLLERR, POLLHUP and POLLNVAL arrive whether asked for or not. A positive result therefore
    // does not mean that the requested event came, and callers test the bits.
    return p.revents;
  }
}

// termios takes speed constants, not plain numbers. B0 stands for a rate missing from the table
// (250000, say) and must not reach the port: as an output speed it means hang up.
speed_t speed_of(std::uint32_t baud) noexcept {
  struct known {
    std::uint32_t baud;
    speed_t speed;
  };
  static constexpr known speeds[] = {
      {50, B50},         {75, B75},         {110, B110},         {134, B134},
      {150, B150},       {200, B200},       {300, B300},         {600, B600},
      {1200, B1200},     {1800, B1800},     {2400, B2400},       {4800, B4800},
      {9600, B9600},     {19200, B19200},   {38400, B38400},     {57600, B57600},
      {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
      {576000, B576000}, {921600, B921600}, {1000000, B1000000},
  };
  for (const known& k : speeds) {
    if (k.baud == baud) return k.speed;
  }
  return B0;
}

// The port's decimal digits, NUL-terminated (at least 6 bytes).
void service_text(std::uint16_t port, char* out) noexcept {
  *textnum::write_digits(port, out) = '\0';
}

// The errno values reported as io::closed rather than io::failed. EIO is among them because a
// terminal line gives it after a hang-up.
bool is_gone(int error) noexcept {
  return error == EPIPE || error == ECONNRESET || error == EIO || error == ENXIO ||
         error == ENOTCONN || error == ECONNABORTED || error == ESHUTDOWN;
}

}  // namespace

// The monotonic clock is not moved when the system's time is set, so deadlines hold. 12 s and
// 345678901 ns give 12345.
std::uint64_t now_ms() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

io open_serial(const serial_line& line, channel& out) noexcept {
  // Cleared first, so that each failure below leaves the caller a channel with handle -1.
  out = {};
  // The settings are checked before the port is opened, so a refused one leaves the device
  // untouched.
  const speed_t speed = speed_of(line.baud);
  if (line.port == nullptr || speed == B0) return io::failed;
  if (line.parity != 'N' && line.parity != 'E' && line.parity != 'O') return io::failed;
  if (line.stop_bits != 1 && line.stop_bits != 2) return io::failed;
  // O_NONBLOCK keeps open() from waiting for a carrier and later lets reads and writes return at
  // once. O_NOCTTY keeps the line from becoming the process's controlling terminal, and O_CLOEXEC
  // from leaking into programs it starts.
  const int fd = open(line.port, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return io::failed;
  termios t{};
  // Also fails when the path opens but is no terminal, such as a regular file.
  if (tcgetattr(fd, &t) != 0) {
    ::close(fd);
    return io::failed;
  }
  // Raw bytes: no echo, no line editing, no translation, no signals.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE covers several bits and has to be cleared before CS8 is set, or the old size would mix
  // with the new. The others are cleared so that the port's earlier parity, stop bits and flow
  // control do not linger.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // CREAD turns the receiver on; CLOCAL ignores the modem's carrier line, which a three-wire cable
  // does not drive.
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  // PARENB alone means even parity; PARODD below turns it to odd. INPCK makes the input side check
  // the bit.
  if (line.parity != 'N') {
    t.c_cflag |= PARENB;
    t.c_iflag |= INPCK;
  }
  if (line.parity == 'O') t.c_cflag |= PARODD;
  if (line.stop_bits == 2) t.c_cflag |= CSTOPB;
  // With both at 0, read() returns at once with what is there, perhaps nothing. receive() relies
  // on this when it sees 0 bytes on a serial line.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0 ||
      tcsetattr(fd, TCSANOW, &t) != 0) {
    ::close(fd);
    return io::failed;
  }
  // Bytes that came in before the settings took hold may have been decoded at another speed, so
  // they are dropped.
  tcflush(fd, TCIFLUSH);
  out.handle = fd;
  out.socket = false;
  return io::ok;
}

io open_tcp(const network_address& address, std::uint64_t deadline, channel& out) noexcept {
  out = {};
  if (address.host == nullptr) return io::failed;
  char service[8];
  service_text(address.port, service);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The service is given as digits, so no service name is looked up.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.host, service, &hints, &found) != 0) return io::failed;
  io result = io::failed;
  // The addresses are tried in order under the one deadline. A refusal or failure moves on to the
  // next; a timeout ends the loop, as no time is left for the others. When none connects, the last
  // outcome is the one returned.
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd =
        socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int error = 0;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      // A non-blocking connect() goes on in the background; the socket becomes writable when it
      // has ended, well or badly.
      if (error == EINPROGRESS) {
        const int events = wait_for(fd, POLLOUT, deadline);
        if (events == 0) {
          ::close(fd);
          result = io::timeout;
          break;
        }
        // getsockopt() replaces the EINPROGRESS in error with the attempt's own outcome, 0 when
        // connected. Writability alone would also pass a refused connection.
        socklen_t length = sizeof error;
        if (events < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
          error = errno;
        }
      }
    }
    if (error == 0) {
      const int on = 1;
      // Questions and answers are short: each sent at once.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      out.handle = fd;
      out.socket = true;
      result = io::ok;
      break;
    }
    ::close(fd);
    result = error == ECONNREFUSED ? io::closed : io::failed;
  }
  freeaddrinfo(found);
  return result;
}

void close(channel& c) noexcept {
  if (c.handle != -1) ::close(fd_of(c));
  // Back to handle -1, so closing twice does not close a descriptor number that has since been
  // reused.
  c = {};
}

io send(const channel& c, const char* bytes, std::size_t size, std::uint64_t deadline,
        std::size_t& sent) noexcept {
  sent = 0;
  const int fd = fd_of(c);
  // Tries first and waits only when the OS has no room. Part of the bytes may go out;
  // transport::write() calls again for the rest.
  while (true) {
    const ssize_t n = c.socket ? ::send(fd, bytes, size, MSG_NOSIGNAL) : ::write(fd, bytes, size);
    if (n > 0) {
      sent = static_cast<std::size_t>(n);
      return io::ok;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return is_gone(errno) ? io::closed : io::failed;
    }
    const int events = wait_for(fd, POLLOUT, deadline);
    if (events == 0) return io::timeout;
    if (events < 0) return io::failed;
    // POLLERR goes round again, so that the next send fails with the errno that tells closed from
    // failed.
    if ((events & (POLLOUT | POLLERR)) == 0 && (events & POLLHUP) != 0) return io::closed;
  }
}

io receive(const channel& c, char* out, std::size_t capacity, std::uint64_t deadline,
           std::size_t& received) noexcept {
  received = 0;
  const int fd = fd_of(c);
  bool readable = false;
  while (true) {
    const ssize_t n = c.socket ? ::recv(fd, out, capacity, 0) : ::read(fd, out, capacity);
    if (n > 0) {
      received = static_cast<std::size_t>(n);
      return io::ok;
    }
    // The end of a connection. On a serial line no byte is not the end
    // (VMIN 0), unless poll() said there was something to read: a line
    // that hung up.
    if (n == 0 && (c.socket || readable)) return io::closed;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return is_gone(errno) ? io::closed : io::failed;
    }
    const int events = wait_for(fd, POLLIN, deadline);
    if (events == 0) return io::timeout;
    if (events < 0) return io::failed;
    // A hang-up with POLLIN still set means there is something to read, so the loop reads that
    // before the end is reported.
    if ((events & POLLIN) == 0 && (events & (POLLHUP | POLLERR)) != 0) return io::closed;
    if ((events & POLLNVAL) != 0) return io::failed;
    readable = true;
  }
}

void discard_input(const channel& c) noexcept {
  const int fd = fd_of(c);
  if (!c.socket) {
    tcflush(fd, TCIFLUSH);
    return;
  }
  // Read and thrown away 512 bytes at a time. MSG_DONTWAIT ends the loop once nothing is left.
  char drop[512];
  while (::recv(fd, drop, sizeof drop, MSG_DONTWAIT) > 0) {
  }
}

}  // namespace systemepc::device::os
