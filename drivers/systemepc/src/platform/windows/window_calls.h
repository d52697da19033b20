// The Windows calls behind the calibration notice, as a seam: the library
// uses the system's, tests put recording fakes in their place. Windows are
// opaque handles (an HWND is a pointer), so this header and the notice's
// steps need no <windows.h>.
#pragma once

#include <cstdint>

// The convention of an EnumWindows callback: stdcall on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define SYSTEMEPC_WINDOW_CALLBACK __stdcall
#else
#define SYSTEMEPC_WINDOW_CALLBACK
#endif

namespace systemepc::platform {

// Called once per top-level window with EnumWindows' parameter; nonzero
// goes on to the next window.
using window_visitor = int(SYSTEMEPC_WINDOW_CALLBACK*)(void* window,
                                                       std::intptr_t parameter) noexcept;

constexpr std::uint32_t message_box_ok = 0;  // MB_OK: one OK button, nothing else

struct window_calls {
  void* context;
  // EnumWindows(visit, parameter)
  int (*enum_windows)(void* context, window_visitor visit, std::intptr_t parameter) noexcept;
  // GetWindowThreadProcessId(window, process): the window's thread; its
  // process is written where process points, unless that is null.
  std::uint32_t (*window_thread_process_id)(void* context, void* window,
                                            std::uint32_t* process) noexcept;
  // IsWindowVisible(window), IsWindowEnabled(window)
  int (*is_window_visible)(void* context, void* window) noexcept;
  int (*is_window_enabled)(void* context, void* window) noexcept;
  // GetForegroundWindow(): null when no window is in the foreground.
  void* (*foreground_window)(void* context) noexcept;
  // EnableWindow(window, enable), enable being FALSE (0) or TRUE (1).
  int (*enable_window)(void* context, void* window, int enable) noexcept;
  // GetCurrentThreadId(), GetCurrentProcessId()
  std::uint32_t (*current_thread_id)(void* context) noexcept;
  std::uint32_t (*current_process_id)(void* context) noexcept;
  // MessageBoxA(owner, text, title, type)
  int (*message_box)(void* context, void* owner, const char* text, const char* title,
                     std::uint32_t type) noexcept;
};

// User32 and kernel32 themselves.
extern const window_calls system_window_calls;

}  // namespace systemepc::platform
