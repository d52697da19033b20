#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace systemepc::platform {

// The windows a calibration notice disabled, newest first. Each entry keeps
// the thread that disabled its window, so that a thread re-enables only its
// own. Entries live in the private memory; the list is empty between calls.
class disabled_window_list {
 public:
  constexpr disabled_window_list() noexcept = default;

  // Puts an entry at the front; false, and nothing recorded, when the
  // private memory has no room for it.
  bool push_front(std::uint32_t thread, void* window) noexcept;

  // From the front, removes each entry of this thread and then calls
  // enable(window) for it. The search restarts at the front after each
  // call, so a window procedure that runs inside enable() and touches the
  // list cannot leave this walk on a released entry.
  template <typename Enable>
  void release_thread(std::uint32_t thread, Enable&& enable) noexcept {
    for (;;) {
      entry** link = &front_;
      while (*link != nullptr && (*link)->thread != thread) link = &(*link)->next;
      if (*link == nullptr) return;
      entry* const found = *link;
      void* const window = found->window;
      *link = found->next;
      drop(found);
      enable(window);
    }
  }

  // Calls visit(thread, window) for each entry, front first.
  template <typename Visit>
  void for_each(Visit&& visit) const noexcept {
    for (const entry* at = front_; at != nullptr; at = at->next) visit(at->thread, at->window);
  }

  bool empty() const noexcept { return front_ == nullptr; }

 private:
  struct entry {
    std::uint32_t thread;
    void* window;
    entry* next;
  };
  static void drop(entry* gone) noexcept;

  entry* front_ = nullptr;
};

// The process-wide list that every notice on Windows shares.
disabled_window_list& process_disabled_windows() noexcept;

// The calibration notice on Windows: disables the calling thread's other
// windows, shows a message box owned by the foreground window when that is
// one of this process, and enables the windows again when the box closes.
class windows_notice final : public notice {
 public:
  constexpr windows_notice() noexcept = default;
  void show(std::string_view title, std::string_view text) noexcept override;
};

}  // namespace systemepc::platform
