// The device log's file and clock on Linux.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "device/device_log.h"

namespace systemepc::device::os {

std::intptr_t open_log(const char* path) noexcept {
  // Not blocking on a FIFO that nobody reads; a terminal is not taken as
  // the process's controlling one.
  const int fd =
      open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  return fd < 0 ? -1 : fd;
}

void append_log(std::intptr_t file, const char* bytes, std::size_t size) noexcept {
  const int fd = static_cast<int>(file);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void close_log(std::intptr_t file) noexcept { ::close(static_cast<int>(file)); }

std::uint64_t wall_us() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

bool environment(const char* name, char* out, std::size_t size) noexcept {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return false;
  const std::size_t length = std::strlen(value);
  if (length >= size) return false;
  std::memcpy(out, value, length + 1);
  return true;
}

void yield() noexcept { sched_yield(); }

}  // namespace systemepc::device::os
