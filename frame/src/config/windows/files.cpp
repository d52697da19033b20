// A driver's configuration file on Windows: read whole with the system's
// file calls (paths in the ANSI code page, as the library's own path).
#include <windows.h>

#include "config/config.h"

namespace systemepc::config::os {

long read_file(void* /*context*/, const char* path, char* out, std::size_t size) noexcept {
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  std::size_t total = 0;
  while (total < size) {
    const std::size_t left = size - total;
    DWORD got = 0;
    if (!ReadFile(file, out + total, left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left),
                  &got, nullptr)) {
      CloseHandle(file);
      return -1;
    }
    if (got == 0) break;
    total += got;
  }
  CloseHandle(file);
  return static_cast<long>(total);
}

bool windows_paths() noexcept { return true; }

void yield() noexcept {
  if (!SwitchToThread()) Sleep(0);
}

}  // namespace systemepc::config::os
