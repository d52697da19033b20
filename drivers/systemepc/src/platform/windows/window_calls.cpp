// The system's window calls for the calibration notice: each passes its
// arguments on unchanged.
#include "platform/windows/window_calls.h"

#include <windows.h>

#include <type_traits>

namespace systemepc::platform {

namespace {

// A visitor is called exactly as an EnumWindows callback is.
static_assert(sizeof(HWND) == sizeof(void*) && sizeof(LPARAM) == sizeof(std::intptr_t));
static_assert(std::is_same_v<BOOL, int> && sizeof(DWORD) == sizeof(std::uint32_t));
// notice.cpp passes plain 0 and 1 to enable_window and message_box_ok as the box type, without the
// Windows macros; this holds those values equal.
static_assert(MB_OK == message_box_ok && FALSE == 0 && TRUE == 1);

// EnumWindows returns only when the enumeration has ended, so parameter may point at a local of
// the caller, as show() does with its step.
int call_enum_windows(void* /*context*/, window_visitor visit, std::intptr_t parameter) noexcept {
  return EnumWindows(reinterpret_cast<WNDENUMPROC>(reinterpret_cast<void*>(visit)), parameter);
}

std::uint32_t call_window_thread_process_id(void* /*context*/, void* window,
                                            std::uint32_t* process) noexcept {
  // A null process means that the caller wants the thread only, as disable_window does.
  if (process == nullptr) return GetWindowThreadProcessId(static_cast<HWND>(window), nullptr);
  // DWORD and std::uint32_t are distinct types of one size, so the id goes through a local.
  // Starting at 0, it gives the caller 0 when the window is no longer valid.
  DWORD owner = 0;
  const DWORD thread = GetWindowThreadProcessId(static_cast<HWND>(window), &owner);
  *process = owner;
  return thread;
}

int call_is_window_visible(void* /*context*/, void* window) noexcept {
  return IsWindowVisible(static_cast<HWND>(window));
}

int call_is_window_enabled(void* /*context*/, void* window) noexcept {
  return IsWindowEnabled(static_cast<HWND>(window));
}

// Null when no window has the foreground, which notice_owner checks for.
void* call_foreground_window(void* /*context*/) noexcept { return GetForegroundWindow(); }

// The result tells whether the window was disabled before the call, not whether the call
// succeeded.
int call_enable_window(void* /*context*/, void* window, int enable) noexcept {
  return EnableWindow(static_cast<HWND>(window), enable);
}

std::uint32_t call_current_thread_id(void* /*context*/) noexcept { return GetCurrentThreadId(); }

std::uint32_t call_current_process_id(void* /*context*/) noexcept { return GetCurrentProcessId(); }

// Text comes before title here, the reverse of show(). The box runs a message loop on the calling
// thread, so its window procedures can run before this returns.
int call_message_box(void* /*context*/, void* owner, const char* text, const char* title,
                     std::uint32_t type) noexcept {
  return MessageBoxA(static_cast<HWND>(owner), text, title, type);
}

}  // namespace

// Filled by position, so the order must stay that of the struct's members: the visible and enabled
// tests share one signature, and swapping them would still compile.
const window_calls system_window_calls = {nullptr,
                                          call_enum_windows,
                                          call_window_thread_process_id,
                                          call_is_window_visible,
                                          call_is_window_enabled,
                                          call_foreground_window,
                                          call_enable_window,
                                          call_current_thread_id,
                                          call_current_process_id,
                                          call_message_box};

}  // namespace systemepc::platform
