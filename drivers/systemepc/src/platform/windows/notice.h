// The calibration notice on Windows: a message box with one OK button,
// while the calling thread's other windows take no input. The steps are
// written against the window calls' seam and the disabled-window list, both
// chosen at compile time: the EnumWindows callback reaches them without
// reading its parameter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "platform/windows/disabled_windows.h"
#include "platform/windows/window_calls.h"

namespace systemepc::platform {

namespace notice_steps {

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

// Disables a top-level window when it is the calling thread's, visible,
// enabled and not the foreground window at this moment, tested in that
// order, and records it. A window is left alone when no entry can be
// recorded for it: disabled without an entry it would never be enabled again.
template <const window_calls& calls, disabled_window_list& disabled>
int SYSTEMEPC_WINDOW_CALLBACK disable_window(void* window, std::intptr_t /*unused*/) noexcept {
  const std::uint32_t thread = calls.current_thread_id();
  if (calls.window_thread_process_id(window, nullptr) == thread &&
      calls.is_window_visible(window) != 0 && calls.is_window_enabled(window) != 0 &&
      window != calls.foreground_window()) {
    if (disabled.push_front(thread, window)) calls.enable_window(window, 0);
  }
  return 1;  // every window is visited
}

// The foreground window when it belongs to this process, else no owner.
template <const window_calls& calls>
void* notice_owner() noexcept {
  void* const foreground = calls.foreground_window();
  if (foreground == nullptr) return nullptr;
  std::uint32_t process = 0;
  calls.window_thread_process_id(foreground, &process);
  return process == calls.current_process_id() ? foreground : nullptr;
}

// Disables the calling thread's other windows, shows the box and waits for
// it, then enables this thread's windows again, newest first.
template <const window_calls& calls, disabled_window_list& disabled>
void show(std::string_view title, std::string_view text) noexcept {
  const box_text title_text(title);
  const box_text body_text(text);

  calls.enum_windows(disable_window<calls, disabled>, 1);
  void* const owner = notice_owner<calls>();
  // Whether the box could be shown, and how it was closed, changes nothing.
  calls.message_box(owner, body_text.c_str(), title_text.c_str(), message_box_ok);
  disabled.release_thread(calls.current_thread_id(),
                          [](void* window) { calls.enable_window(window, 1); });
}

}  // namespace notice_steps

// The notice through the system's window calls and the process's list.
class windows_notice final : public notice {
 public:
  constexpr windows_notice() noexcept = default;
  void show(std::string_view title, std::string_view text) noexcept override;
};

}  // namespace systemepc::platform
