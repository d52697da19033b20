// The calibration notice on Windows: a message box with one OK button, while
// the calling thread's other windows take no input.
#include "platform/windows/notice.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "memory/memory.h"

namespace systemepc::platform {

namespace {

disabled_window_list disabled_windows;

// A NUL-terminated copy of a short text for the box. The notice's texts are
// constants far below the capacity; a longer one would be cut there.
class box_text {
 public:
  explicit box_text(std::string_view text) noexcept {
    const std::size_t size = text.size() < sizeof(bytes_) ? text.size() : sizeof(bytes_) - 1;
    std::memcpy(bytes_, text.data(), size);
    bytes_[size] = '\0';
  }
  const char* c_str() const noexcept { return bytes_; }

 private:
  char bytes_[512];
};

// Disables a top-level window of the calling thread that is visible,
// enabled and not in the foreground, and records it. A window is left
// alone when no entry can be recorded for it: disabled without an entry it
// would never be enabled again.
BOOL CALLBACK disable_window(HWND window, LPARAM /*unused*/) noexcept {
  const DWORD thread = GetCurrentThreadId();
  if (GetWindowThreadProcessId(window, nullptr) == thread && IsWindowVisible(window) &&
      IsWindowEnabled(window) && window != GetForegroundWindow()) {
    if (disabled_windows.push_front(thread, window)) EnableWindow(window, FALSE);
  }
  return TRUE;  // every window is visited
}

HWND notice_owner() noexcept {
  const HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId() ? foreground : nullptr;
}

}  // namespace

bool disabled_window_list::push_front(std::uint32_t thread, void* window) noexcept {
  void* const block = memory::allocate(sizeof(entry));
  if (block == nullptr) return false;
  front_ = new (block) entry{thread, window, front_};
  return true;
}

void disabled_window_list::drop(entry* gone) noexcept { memory::release(gone); }

disabled_window_list& process_disabled_windows() noexcept { return disabled_windows; }

void windows_notice::show(std::string_view title, std::string_view text) noexcept {
  const box_text title_text(title);
  const box_text body_text(text);

  EnumWindows(disable_window, 1);
  const HWND owner = notice_owner();
  // Whether the box could be shown, and how it was closed, changes nothing.
  MessageBoxA(owner, body_text.c_str(), title_text.c_str(), MB_OK);
  disabled_windows.release_thread(
      GetCurrentThreadId(), [](void* window) { EnableWindow(static_cast<HWND>(window), TRUE); });
}

}  // namespace systemepc::platform
