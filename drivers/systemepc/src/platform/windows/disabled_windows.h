// The windows that open calibration notices disabled, shared by the whole
// process. Windows are opaque handles here: nothing in this file needs
// <windows.h>, so it builds and is tested on every OS.
#pragma once

#include <cstdint>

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

// The list that every calibration notice of the process shares; taken
// without a lock, each thread touching only its own entries' windows.
extern disabled_window_list process_disabled_windows;

}  // namespace systemepc::platform
