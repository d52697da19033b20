// Serial lines (CreateFile, DCB, COMMTIMEOUTS) and TCP (Winsock) on
// Windows. A serial read waits for the first byte up to the deadline and
// then returns what has come once the bytes pause (ReadIntervalTimeout);
// sockets are non-blocking, every wait a select() bounded by the
// deadline.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "device/transport.h"
#include "textnum/digits.h"

namespace systemepc::device::os {

namespace {

HANDLE handle_of(const channel& c) noexcept { return reinterpret_cast<HANDLE>(c.handle); }
SOCKET socket_of(const channel& c) noexcept { return static_cast<SOCKET>(c.handle); }

DWORD left_ms(std::uint64_t deadline) noexcept {
  const std::uint64_t now = now_ms();
  if (now >= deadline) return 0;
  const std::uint64_t left = deadline - now;
  // 0xFFFFFFFF means no limit (INFINITE) to Windows waits, so the longest wait stops one below it.
  return left >= 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<DWORD>(left);
}

// Waits until the socket can be written (write) or read, or has failed,
// until the deadline: 1 ready, 0 the deadline, -1 an error.
int wait_for(SOCKET s, bool write, std::uint64_t deadline) noexcept {
  // Winsock reports a failed connection attempt in the third set, not among the writable sockets.
  // Without that set, a refused connect would look like a wait that ran to the deadline.
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(s, &ready);
  FD_SET(s, &failed);
  const DWORD left = left_ms(deadline);
  // Whole seconds and the rest in microseconds: 2500 ms become 2 s and 500000 us.
  timeval wait{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
  const int n = select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &wait);
  if (n < 0) return -1;
  if (n == 0) return 0;
  // An error outranks readiness when both are reported.
  return FD_ISSET(s, &failed) ? -1 : 1;
}

bool is_gone(int error) noexcept {
  return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN ||
         error == WSAENOTCONN || error == WSAENETRESET;
}

void service_text(std::uint16_t port, char* out) noexcept {
  *textnum::write_digits(port, out) = '\0';
}

}  // namespace

// Milliseconds since the system started, not changed when the clock is set. It moves in steps of
// some 10 to 16 ms, so short deadlines are coarse.
std::uint64_t now_ms() noexcept { return GetTickCount64(); }

io open_serial(const serial_line& line, channel& out) noexcept {
  out = {};
  // There is no table of speeds here: one above 0 goes to the driver, and SetCommState() refuses
  // what it cannot do.
  if (line.port == nullptr || line.baud == 0) return io::failed;
  if (line.parity != 'N' && line.parity != 'E' && line.parity != 'O') return io::failed;
  if (line.stop_bits != 1 && line.stop_bits != 2) return io::failed;
  // "COM10" and above only open as "\\.\COM10"; the prefix suits every port.
  char path[300] = "\\\\.\\";
  const char* name = line.port;
  // A name that begins with a backslash is taken as a full device path and gets no prefix.
  if (name[0] == '\\') {
    path[0] = '\0';
  }
  std::size_t used = 0;
  while (path[used] != '\0') ++used;
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    // Keeps a place for the NUL. A name too long is refused, since a shortened one could name
    // another device.
    if (used + 1 >= sizeof path) return io::failed;
    path[used++] = name[i];
  }
  path[used] = '\0';
  // Share mode 0 makes the port exclusive: a second open fails while this one lasts. The handle is
  // not opened for overlapped use, so ReadFile() and WriteFile() block, and the timeouts set
  // before each of them are what bounds them.
  const HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return io::failed;
  DCB dcb{};
  // Windows wants the structure's size filled in before the call.
  dcb.DCBlength = sizeof dcb;
  // Starts from the port's current state, so the fields not set below keep the driver's values.
  if (!GetCommState(h, &dcb)) {
    CloseHandle(h);
    return io::failed;
  }
  dcb.BaudRate = line.baud;
  dcb.ByteSize = 8;
  dcb.Parity = line.parity == 'E' ? EVENPARITY : line.parity == 'O' ? ODDPARITY : NOPARITY;
  // Turns the checking of received parity on; the Parity field only chooses the kind.
  dcb.fParity = line.parity != 'N';
  dcb.StopBits = line.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  // Both output lines are held on while the port is open and take no part in flow control.
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fNull = FALSE;
  // If set, a line error would stop all reads and writes until ClearCommError() is called, and
  // nothing here calls it.
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(h, &dcb)) {
    CloseHandle(h);
    return io::failed;
  }
  // Drops bytes that were received before the new settings applied.
  PurgeComm(h, PURGE_RXCLEAR);
  out.handle = reinterpret_cast<std::intptr_t>(h);
  out.socket = false;
  return io::ok;
}

io open_tcp(const network_address& address, std::uint64_t deadline, channel& out) noexcept {
  out = {};
  if (address.host == nullptr) return io::failed;
  WSADATA data;
  // Winsock counts its startups, and each that succeeds needs one WSACleanup(). The failure paths
  // below make it themselves; for an open connection close() does.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return io::failed;
  char service[8];
  service_text(address.port, service);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.host, service, &hints, &found) != 0) {
    WSACleanup();
    return io::failed;
  }
  io result = io::failed;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) continue;
    u_long non_blocking = 1;
    // Set before connect(), which would otherwise block for the system's own time, whatever the
    // deadline.
    ioctlsocket(s, FIONBIO, &non_blocking);
    int error = 0;
    if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
      error = WSAGetLastError();
      // Winsock's way of saying that the connection attempt goes on in the background.
      if (error == WSAEWOULDBLOCK) {
        const int ready = wait_for(s, true, deadline);
        // The deadline covers all the addresses together, so once it has passed the others are not
        // tried.
        if (ready == 0) {
          closesocket(s);
          result = io::timeout;
          break;
        }
        int length = sizeof error;
        // Cleared so that WSAEWOULDBLOCK does not remain as the outcome; getsockopt() then fills
        // in the real one.
        error = 0;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
            (ready < 0 && error == 0)) {
          // select() saw a failure but the socket names none. Left at 0, error would let a dead
          // socket pass as connected below.
          error = WSAECONNREFUSED;
        }
      }
    }
    if (error == 0) {
      const BOOL on = TRUE;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
      out.handle = static_cast<std::intptr_t>(s);
      out.socket = true;
      result = io::ok;
      break;
    }
    closesocket(s);
    result = error == WSAECONNREFUSED ? io::closed : io::failed;
  }
  freeaddrinfo(found);
  // On success the startup stays counted, for as long as the connection is open.
  if (result != io::ok) WSACleanup();
  return result;
}

void close(channel& c) noexcept {
  if (c.handle != -1) {
    // The two kinds of handle need different calls, and only a socket has a Winsock startup to
    // give back.
    if (c.socket) {
      closesocket(socket_of(c));
      WSACleanup();
    } else {
      CloseHandle(handle_of(c));
    }
  }
  c = {};
}

io send(const channel& c, const char* bytes, std::size_t size, std::uint64_t deadline,
        std::size_t& sent) noexcept {
  sent = 0;
  // The calls take an int or a DWORD, so at most 1 GiB goes in one step; sent tells the caller
  // where to go on.
  const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
  if (!c.socket) {
    COMMTIMEOUTS t{};
    t.WriteTotalTimeoutConstant = left_ms(deadline) == 0 ? 1 : left_ms(deadline);
    if (!SetCommTimeouts(handle_of(c), &t)) return io::failed;
    DWORD written = 0;
    if (!WriteFile(handle_of(c), bytes, static_cast<DWORD>(chunk), &written, nullptr)) {
      return io::failed;
    }
    // A serial write that runs out of time still succeeds, with a short count. Some bytes written
    // is ok, and the caller sends the rest; none is the timeout.
    if (written == 0) return io::timeout;
    sent = written;
    return io::ok;
  }
  while (true) {
    const int n = ::send(socket_of(c), bytes, chunk, 0);
    if (n > 0) {
      sent = static_cast<std::size_t>(n);
      return io::ok;
    }
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return is_gone(error) ? io::closed : io::failed;
    const int ready = wait_for(socket_of(c), true, deadline);
    if (ready == 0) return io::timeout;
    // select() reported the socket as failed or failed itself; both are told as a lost connection.
    if (ready < 0) return io::closed;
  }
}

io receive(const channel& c, char* out, std::size_t capacity, std::uint64_t deadline,
           std::size_t& received) noexcept {
  received = 0;
  const int chunk = capacity > 0x40000000 ? 0x40000000 : static_cast<int>(capacity);
  if (!c.socket) {
    // Up to the deadline for the first byte, then back once the bytes stop
    // for 5 ms: Wine waits out the whole total timeout under the documented
    // "return at once" setting (both MAXDWORDs), a deadline for every read.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = 5;
    const DWORD left = left_ms(deadline);
    // In these timeouts 0 means no limit, so a deadline already past becomes 1 ms, enough to pick
    // up bytes that are waiting.
    t.ReadTotalTimeoutConstant = left == 0 ? 1 : left;
    if (!SetCommTimeouts(handle_of(c), &t)) return io::failed;
    DWORD got = 0;
    if (!ReadFile(handle_of(c), out, static_cast<DWORD>(chunk), &got, nullptr)) {
      // These codes are told as the device going away, such as a USB adapter pulled out during the
      // read.
      const DWORD error = GetLastError();
      return error == ERROR_BROKEN_PIPE || error == ERROR_DEVICE_NOT_CONNECTED ||
                     error == ERROR_OPERATION_ABORTED || error == ERROR_BAD_COMMAND
                 ? io::closed
                 : io::failed;
    }
    if (got == 0) return io::timeout;
    received = got;
    return io::ok;
  }
  while (true) {
    const int n = recv(socket_of(c), out, chunk, 0);
    if (n > 0) {
      received = static_cast<std::size_t>(n);
      return io::ok;
    }
    // The peer ended the connection in good order. On a socket this is the only meaning of 0, as
    // long as capacity is above 0.
    if (n == 0) return io::closed;
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return is_gone(error) ? io::closed : io::failed;
    const int ready = wait_for(socket_of(c), false, deadline);
    if (ready == 0) return io::timeout;
    if (ready < 0) return io::closed;
  }
}

void discard_input(const channel& c) noexcept {
  if (!c.socket) {
    PurgeComm(handle_of(c), PURGE_RXCLEAR);
    return;
  }
  char drop[512];
  // The socket is non-blocking, so recv() fails once nothing is left and the loop ends without
  // waiting.
  while (recv(socket_of(c), drop, sizeof drop, 0) > 0) {
  }
}

}  // namespace systemepc::device::os
