// What the calibration notice asks of the system, as a seam: the library uses
// the real calls, tests put recording fakes in their place.
#pragma once

#include <cstdint>

#include "platform/linux/spawn.h"
#include "platform/linux/x11_active_window.h"

namespace systemepc::platform {

// What a locale name, as LANG or LC_ALL would carry it, stands for here.
enum class locale_support : unsigned char { missing, other_charset, utf8 };

struct notice_calls {
  void* context;
  // The host's environment, as a child would inherit it.
  const char* const* (*environment)(void* context) noexcept;
  // Runs a program and waits for it (see run_child).
  child_ending (*run)(void* context, const char* const* argv, const char* const* envp) noexcept;
  // The host's own active X11 window, and whether the display is silent
  // (see x11_active_window.h).
  x11::host_window (*active_window)(void* context) noexcept;
  // Whether that locale is installed, and its character set.
  locale_support (*locale)(void* context, const char* name) noexcept;
};

// The system's.
extern const notice_calls system_notice_calls;

}  // namespace systemepc::platform
