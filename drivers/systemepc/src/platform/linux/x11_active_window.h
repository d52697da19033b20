// The host's active X11 window, for tying a dialog program's box to it.
#pragma once

#include <cstdint>

namespace systemepc::platform::x11 {

// What the lookup found.
struct host_window {
  std::uint32_t id;  // the host's own active window; 0 for none
  // The display took the connection but did not answer in time (a server
  // that hangs, an ssh-forwarded display whose link died): a dialog
  // program would wait on it for ever.
  bool display_silent;
};

// The window named by the root window's _NET_ACTIVE_WINDOW on the display
// (and screen) of DISPLAY, when that window's _NET_WM_PID is this process
// (and its WM_CLIENT_MACHINE, where set, is this machine); no window
// otherwise, also when no display or no X client library can be reached.
// Each wait for the display is bounded: the first contact, made before the
// X client library connects, and each reply; a display found silent gets a
// short first contact at its next lookups, until it answers one. Opens and
// closes its own connection; never prints, and an unknown window is an
// answer, not an error.
host_window own_active_window() noexcept;

}  // namespace systemepc::platform::x11
