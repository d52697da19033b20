// The host's active X11 window, for tying a dialog program's box to it.
#pragma once

#include <cstdint>

namespace systemepc::platform::x11 {

// The id of the window named by the root window's _NET_ACTIVE_WINDOW on the
// display of DISPLAY, when that window's _NET_WM_PID is this process (and its
// WM_CLIENT_MACHINE, where set, is this machine); 0 otherwise, also when no
// display or no X client library can be reached. Opens and closes its own
// connection; never prints, and an unknown window is an answer, not an error.
std::uint32_t own_active_window() noexcept;

}  // namespace systemepc::platform::x11
