// A driver's configuration file on Linux: read whole with the C library's
// system calls.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "config/config.h"

namespace systemepc::config::os {

long read_file(void* /*context*/, const char* path, char* out, std::size_t size) noexcept {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return -1;
  std::size_t total = 0;
  while (total < size) {
    const ssize_t n = ::read(file, out + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(file);
      return -1;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  close(file);
  return static_cast<long>(total);
}

bool windows_paths() noexcept { return false; }

void yield() noexcept { sched_yield(); }

}  // namespace systemepc::config::os
