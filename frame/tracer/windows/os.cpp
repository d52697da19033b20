// Windows: LoadLibraryA, files opened to append, the performance counter.
// KERNEL32 only, and functions that Windows 2000 already has.
#include <windows.h>

#include <cstring>

#include "tracer/os.h"
#include "textnum/copy.h"

namespace systemepc::tracer::os {

namespace {

// "error 126: The specified module could not be found."
void last_error_text(char* out, std::size_t size) noexcept {
  const DWORD code = GetLastError();
  char digits[12];
  int n = 0;
  DWORD rest = code;
  do {
    digits[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  char text[512] = "error ";
  std::size_t used = 6;
  while (n > 0) text[used++] = digits[--n];
  text[used++] = ':';
  text[used++] = ' ';
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text + used, static_cast<DWORD>(sizeof text - used), nullptr);
  used += length;
  while (used > 0 && (text[used - 1] == '\n' || text[used - 1] == '\r' || text[used - 1] == ' ' ||
                      text[used - 1] == ':')) {
    --used;
  }
  text[used] = '\0';
  textnum::copy_text(text, out, size);
}

}  // namespace

void* open_library(const char* path, char* why, std::size_t why_size) noexcept {
  // No dialog box for a file that is not a valid image or lacks a dependency.
  const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE library = LoadLibraryA(path);
  if (library == nullptr) last_error_text(why, why_size);
  SetErrorMode(previous_mode);
  return library;
}

void* find_symbol(void* library, const char* name) noexcept {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) noexcept { FreeLibrary(static_cast<HMODULE>(library)); }

std::intptr_t open_trace(const char* path) noexcept {
  HANDLE file =
      CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(file);
}

bool append(std::intptr_t file, const char* bytes, std::size_t size) noexcept {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes, chunk, &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

void close_trace(std::intptr_t file) noexcept { CloseHandle(reinterpret_cast<HANDLE>(file)); }

long read_file(const char* path, char* out, std::size_t size) noexcept {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  std::size_t total = 0;
  while (total < size) {
    DWORD n = 0;
    if (!ReadFile(file, out + total, static_cast<DWORD>(size - total), &n, nullptr) || n == 0) {
      break;
    }
    total += n;
  }
  CloseHandle(file);
  return static_cast<long>(total);
}

bool environment(const char* name, char* out, std::size_t size) noexcept {
  const DWORD n = GetEnvironmentVariableA(name, out, static_cast<DWORD>(size));
  return n > 0 && n < size;
}

std::uint64_t now_ns() noexcept {
  LARGE_INTEGER frequency, count;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
    return static_cast<std::uint64_t>(GetTickCount()) * 1000000u;
  }
  QueryPerformanceCounter(&count);
  const auto ticks = static_cast<std::uint64_t>(count.QuadPart);
  const auto per_second = static_cast<std::uint64_t>(frequency.QuadPart);
  return ticks / per_second * 1000000000u + ticks % per_second * 1000000000u / per_second;
}

std::uint32_t thread_id() noexcept { return GetCurrentThreadId(); }

std::uint32_t process_id() noexcept { return GetCurrentProcessId(); }

void yield() noexcept { Sleep(0); }

bool library_path(const void* address, char* out, std::size_t size) noexcept {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(address, &region, sizeof region) == 0 || region.AllocationBase == nullptr) {
    return false;
  }
  const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), out,
                                     static_cast<DWORD>(size));
  return n > 0 && n < size;
}

bool windows_paths() noexcept { return true; }

}  // namespace systemepc::tracer::os
