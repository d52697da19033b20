// The calibration notice on Windows: a message box with one OK button,
// while the calling thread's other windows take no input. It is written
// against the window calls' seam and a disabled-window list, both given at
// construction. Windows are opaque handles here, so this file and
// notice.cpp need no <windows.h>: they build and are tested on every OS.
#pragma once

#include <string_view>

#include "platform/windows/disabled_windows.h"
#include "platform/windows/window_calls.h"

namespace systemepc::platform {

class windows_notice {
 public:
  // Through the system's window calls and the process's list.
  constexpr windows_notice() noexcept
      : windows_notice(system_window_calls, process_disabled_windows) {}
  constexpr windows_notice(const window_calls& calls, disabled_window_list& disabled) noexcept
      : calls_(&calls), disabled_(&disabled) {}

  // Disables the calling thread's other windows, shows the box with this
  // title and text (Windows-1252) and waits for it, then enables this
  // thread's windows again, newest first.
  void show(std::string_view title, std::string_view text) const noexcept;

 private:
  const window_calls* calls_;
  disabled_window_list* disabled_;
};

}  // namespace systemepc::platform
