// Windows: LoadLibraryA, the trace file mapped (CreateFileMapping), the
// performance counter.
// KERNEL32 only, and functions that Windows 2000 already has.
#include <windows.h>

#include <cstring>

#include "own_path/own_path.h"
#include "tracer/mapped_trace.h"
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
  // Taken before the error mode is restored, so that no other call comes between the failure and
  // its code. why is written only on failure.
  if (library == nullptr) last_error_text(why, why_size);
  SetErrorMode(previous_mode);
  return library;
}

void* find_symbol(void* library, const char* name) noexcept {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) noexcept { FreeLibrary(static_cast<HMODULE>(library)); }

namespace file {

// Not shared for writing: another process's tracer that opens the same file
// is refused (ERROR_SHARING_VIOLATION) and writes a file of its own. Only a
// file on a disk is mapped: pipes, consoles and devices are refused.
std::intptr_t open(const char* path, std::uint64_t& size, bool& in_use) noexcept {
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    in_use = GetLastError() == ERROR_SHARING_VIOLATION;
    return -1;
  }
  LARGE_INTEGER length{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
    CloseHandle(file);
    return -1;
  }
  size = static_cast<std::uint64_t>(length.QuadPart);
  return reinterpret_cast<std::intptr_t>(file);
}

namespace {
bool set_length(HANDLE file, std::uint64_t size) noexcept {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}
}  // namespace

// SetEndOfFile allocates what it adds (ERROR_DISK_FULL when it cannot).
bool grow(std::intptr_t file, std::uint64_t, std::uint64_t size) noexcept {
  return set_length(reinterpret_cast<HANDLE>(file), size);
}

char* map(std::intptr_t file, std::uint64_t offset, std::size_t size) noexcept {
  const std::uint64_t end = offset + size;
  HANDLE mapping =
      CreateFileMappingA(reinterpret_cast<HANDLE>(file), nullptr, PAGE_READWRITE,
                         static_cast<DWORD>(end >> 32), static_cast<DWORD>(end), nullptr);
  if (mapping == nullptr) return nullptr;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, static_cast<DWORD>(offset >> 32),
                             static_cast<DWORD>(offset), size);
  CloseHandle(mapping);  // the view keeps it
  return static_cast<char*>(view);
}

void unmap(char* view, std::size_t) noexcept { UnmapViewOfFile(view); }

void close(std::intptr_t file, std::uint64_t size) noexcept {
  set_length(reinterpret_cast<HANDLE>(file), size);
  CloseHandle(reinterpret_cast<HANDLE>(file));
}

void forget(std::intptr_t file) noexcept { CloseHandle(reinterpret_cast<HANDLE>(file)); }

std::size_t alignment() noexcept {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return system.dwAllocationGranularity > 0 ? system.dwAllocationGranularity : 65536;
}

}  // namespace file

// Returns the number of bytes read, at most size, with no NUL added; -1 only if the file cannot be
// opened. A read error midway returns what came before it.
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
  // An unset and an empty variable both give 0, hence false; for a value that does not fit, n is
  // the size needed, which is not below size.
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
  // Whole seconds and remainder are scaled apart, because ticks * 1000000000 would pass 64 bits
  // after about half an hour at 10 MHz. There, 25000003 ticks give 2000000000 + 500000300 ns.
  return ticks / per_second * 1000000000u + ticks % per_second * 1000000000u / per_second;
}

std::uint32_t thread_id() noexcept { return GetCurrentThreadId(); }

std::uint32_t process_id() noexcept { return GetCurrentProcessId(); }

void yield() noexcept { Sleep(0); }

bool library_path(char* out, std::size_t size) noexcept { return own_path::find(out, size) != 0; }

bool same_library(const void* a, const void* b) noexcept {
  const std::uintptr_t object = own_path::object_of(a);
  return object != 0 && object == own_path::object_of(b);
}

bool absolute_path(const char* path, char* out, std::size_t size) noexcept {
  return own_path::absolute(path, out, size) != 0;
}

// The loader's lock is the critical section the process environment block
// points to (at the same place in every Windows since NT, and in Wine):
// owned by this thread inside any DllMain.
// The block is read from the thread's own block (gs:0x60, fs:0x30).
bool holds_loader_lock() noexcept {
  const char* peb = nullptr;
#if defined(__x86_64__)
  __asm__("movq %%gs:0x60, %0" : "=r"(peb));
#else
  __asm__("movl %%fs:0x30, %0" : "=r"(peb));
#endif
  if (peb == nullptr) return false;
  const auto* lock =
      *reinterpret_cast<CRITICAL_SECTION* const*>(peb + (sizeof(void*) == 8 ? 0x110 : 0xA0));
  return lock != nullptr &&
         reinterpret_cast<std::uintptr_t>(lock->OwningThread) == GetCurrentThreadId();
}

bool windows_paths() noexcept { return true; }

}  // namespace systemepc::tracer::os
