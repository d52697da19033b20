// The transport on Windows: a COM port through CreateFileA, a DCB and
// COMMTIMEOUTS; reads wait at most until the deadline. TCP is not here.
#include <windows.h>

#include <cstring>

#include "device/transport.h"

namespace systemepc::device {

namespace {

HANDLE handle_of(int descriptor) noexcept {
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(descriptor));
}

ULONGLONG now_ms() noexcept { return GetTickCount64(); }

DWORD remaining(ULONGLONG until_ms) noexcept {
  const ULONGLONG now = now_ms();
  return now >= until_ms ? 0 : static_cast<DWORD>(until_ms - now);
}

}  // namespace

io transport::open(const serial_line& line) noexcept {
  close();
  if (line.port == nullptr || line.port[0] == '\0') return io::failed;
  char path[300] = "\\\\.\\";
  const std::size_t size = std::strlen(line.port);
  if (size + 5 > sizeof path) return io::failed;
  std::memcpy(path + 4, line.port, size + 1);
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return io::failed;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (GetCommState(h, &dcb)) {
    dcb.BaudRate = line.baud;
    dcb.ByteSize = 8;
    dcb.fBinary = TRUE;
    dcb.Parity = line.parity == 'E' ? EVENPARITY : line.parity == 'O' ? ODDPARITY : NOPARITY;
    dcb.fParity = dcb.Parity != NOPARITY;
    dcb.StopBits = line.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    SetCommState(h, &dcb);
  }
  PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
  descriptor_ = static_cast<int>(reinterpret_cast<INT_PTR>(h));
  socket_ = false;
  held_size_ = 0;
  return io::ok;
}

io transport::open(const network_address&, std::uint32_t) noexcept { return io::failed; }

void transport::close() noexcept {
  if (descriptor_ >= 0) CloseHandle(handle_of(descriptor_));
  descriptor_ = -1;
  held_size_ = 0;
}

io transport::write(const char* bytes, std::size_t size, std::uint32_t deadline_ms) noexcept {
  if (descriptor_ < 0) return io::closed;
  COMMTIMEOUTS t{};
  t.WriteTotalTimeoutConstant = deadline_ms;
  SetCommTimeouts(handle_of(descriptor_), &t);
  DWORD written = 0;
  if (!WriteFile(handle_of(descriptor_), bytes, static_cast<DWORD>(size), &written, nullptr))
    return io::closed;
  return written == size ? io::ok : io::timeout;
}

io transport::fill(std::int64_t until_ms) noexcept {
  if (held_size_ == sizeof held_) return io::failed;
  const ULONGLONG until = static_cast<ULONGLONG>(until_ms);
  for (;;) {
    const DWORD left = remaining(until);
    if (left == 0) return io::timeout;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = MAXDWORD;
    t.ReadTotalTimeoutConstant = left;
    SetCommTimeouts(handle_of(descriptor_), &t);
    DWORD n = 0;
    if (!ReadFile(handle_of(descriptor_), held_ + held_size_,
                  static_cast<DWORD>(sizeof held_ - held_size_), &n, nullptr))
      return io::closed;
    if (n > 0) {
      held_size_ += n;
      return io::ok;
    }
  }
}

io transport::read_line(char* out, std::size_t capacity, std::size_t& size,
                        std::uint32_t deadline_ms) noexcept {
  size = 0;
  if (descriptor_ < 0) return io::closed;
  const std::int64_t until = static_cast<std::int64_t>(now_ms() + deadline_ms);
  for (;;) {
    const void* end = std::memchr(held_, '\n', held_size_);
    if (end != nullptr) {
      const std::size_t line = static_cast<std::size_t>(static_cast<const char*>(end) - held_);
      std::size_t length = line;
      if (length > 0 && held_[length - 1] == '\r') --length;
      const bool fits = length < capacity;
      if (fits) {
        std::memcpy(out, held_, length);
        out[length] = '\0';
        size = length;
      }
      held_size_ -= line + 1;
      std::memmove(held_, held_ + line + 1, held_size_);
      return fits ? io::ok : io::failed;
    }
    if (held_size_ >= capacity) return io::failed;
    const io filled = fill(until);
    if (filled != io::ok) return filled;
  }
}

io transport::read_bytes(char* out, std::size_t count, std::uint32_t deadline_ms) noexcept {
  if (descriptor_ < 0) return io::closed;
  const std::int64_t until = static_cast<std::int64_t>(now_ms() + deadline_ms);
  std::size_t done = 0;
  while (done < count) {
    if (held_size_ == 0) {
      const io filled = fill(until);
      if (filled != io::ok) return filled;
    }
    const std::size_t take = held_size_ < count - done ? held_size_ : count - done;
    std::memcpy(out + done, held_, take);
    done += take;
    held_size_ -= take;
    std::memmove(held_, held_ + take, held_size_);
  }
  return io::ok;
}

}  // namespace systemepc::device
