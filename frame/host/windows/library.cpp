// Windows: LoadLibraryA, GetProcAddress, FreeLibrary.
#include <windows.h>

#include "host/library.h"

namespace systemepc::host {

namespace {

std::string last_error_text() {
  // Read first, since the calls below may overwrite the thread's last error.
  const DWORD code = GetLastError();
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through this
  // argument, hence the cast and the LocalFree.
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  // System messages usually end in a line break, which would spoil the one-line reason.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

}  // namespace

bool library::open(const std::string& path) {
  unload();
  error_.clear();
  // No dialog box for a file that is not a valid image or lacks a dependency.
  const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  handle_ = LoadLibraryA(path.c_str());
  // Taken before the next SetErrorMode, which could change the last error.
  if (handle_ == nullptr) error_ = last_error_text();
  // The mode is process-wide, so it is put back on success and failure alike.
  SetErrorMode(previous_mode);
  return handle_ != nullptr;
}

bool library::unload() {
  const bool done = handle_ == nullptr || FreeLibrary(static_cast<HMODULE>(handle_)) != 0;
  // Cleared even when FreeLibrary fails, so a second unload frees nothing and answers true.
  handle_ = nullptr;
  return done;
}

void* library::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace systemepc::host
