// The device log's file and clock on Windows.
#include <windows.h>

#include "device/device_log.h"

namespace systemepc::device::os {

std::intptr_t open_log(const char* path) noexcept {
  const HANDLE h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h);
}

void append_log(std::intptr_t file, const char* bytes, std::size_t size) noexcept {
  DWORD written = 0;
  WriteFile(reinterpret_cast<HANDLE>(file), bytes, static_cast<DWORD>(size), &written, nullptr);
}

void close_log(std::intptr_t file) noexcept { CloseHandle(reinterpret_cast<HANDLE>(file)); }

std::uint64_t wall_us() noexcept {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  // 100-ns ticks since 1601-01-01.
  return (ticks - 116444736000000000ull) / 10;
}

bool environment(const char* name, char* out, std::size_t size) noexcept {
  const DWORD n = GetEnvironmentVariableA(name, out, static_cast<DWORD>(size));
  return n > 0 && n < size;
}

void yield() noexcept {
  if (!SwitchToThread()) Sleep(0);
}

}  // namespace systemepc::device::os
