// The steps of the Windows calibration notice, through the window calls and
// recorded in the disabled-window list.
#include "platform/windows/notice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace systemepc::platform {

namespace {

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

// What the EnumWindows callback works with, handed to it as its parameter.
struct disabling {
  const window_calls& calls;
  disabled_window_list& disabled;
};

// Disables a top-level window when it is the calling thread's, visible,
// enabled and not the foreground window at this moment, tested in that
// order, and records it. A window is left alone when no entry can be
// recorded for it: disabled without an entry it would never be enabled again.
int SYSTEMEPC_WINDOW_CALLBACK disable_window(void* window, std::intptr_t parameter) noexcept {
  const auto& [calls, disabled] = *reinterpret_cast<const disabling*>(parameter);
  void* const context = calls.context;
  const std::uint32_t thread = calls.current_thread_id(context);
  if (calls.window_thread_process_id(context, window, nullptr) == thread &&
      calls.is_window_visible(context, window) != 0 &&
      calls.is_window_enabled(context, window) != 0 && window != calls.foreground_window(context)) {
    if (disabled.push_front(thread, window)) calls.enable_window(context, window, 0);
  }
  return 1;  // every window is visited
}

// The foreground window when the calling thread owns it, else no owner. The
// box is modal for the calling thread's windows only: MessageBoxA disables
// its owner, which for another thread's window is a message to that thread,
// and a thread that pumps no message (a UI thread waiting for this worker)
// would hold the box back for ever.
void* notice_owner(const window_calls& calls) noexcept {
  void* const foreground = calls.foreground_window(calls.context);
  if (foreground == nullptr) return nullptr;
  std::uint32_t process = 0;
  const std::uint32_t thread = calls.window_thread_process_id(calls.context, foreground, &process);
  const bool own = process == calls.current_process_id(calls.context) &&
                   thread == calls.current_thread_id(calls.context);
  return own ? foreground : nullptr;
}

}  // namespace

void windows_notice::show(std::string_view title, std::string_view text) const noexcept {
  const window_calls& calls = *calls_;
  const box_text title_text(title);
  const box_text body_text(text);

  const disabling step{calls, *disabled_};
  calls.enum_windows(calls.context, disable_window, reinterpret_cast<std::intptr_t>(&step));
  void* const owner = notice_owner(calls);
  // Whether the box could be shown, and how it was closed, changes nothing.
  calls.message_box(calls.context, owner, body_text.c_str(), title_text.c_str(), message_box_ok);
  disabled_->release_thread(calls.current_thread_id(calls.context), [&calls](void* window) {
    calls.enable_window(calls.context, window, 1);
  });
}

}  // namespace systemepc::platform
