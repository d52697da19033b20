// The windows that open calibration notices disabled, shared by the whole
// process. Windows are opaque handles here: nothing in this file needs
// <windows.h>, so it builds and is tested on every OS.
#pragma once

#include <atomic>
#include <cstdint>

namespace systemepc::platform {

// The windows a calibration notice disabled, newest first. Each entry keeps
// the thread that disabled its window, so that a thread re-enables only its
// own. Entries live in the private memory; the list is empty between calls.
//
// Notices of several threads may run at once: the front and the links are
// changed only under a spin lock of the list's own (the library has no C++
// runtime to take a mutex from), held for the few instructions of linking
// or unlinking one entry, never while memory is taken or a window enabled.
class disabled_window_list {
 public:
  constexpr disabled_window_list() noexcept = default;
  disabled_window_list(const disabled_window_list&) = delete;
  disabled_window_list& operator=(const disabled_window_list&) = delete;

  // Puts an entry at the front; false, and nothing recorded, when the
  // private memory has no room for it.
  bool push_front(std::uint32_t thread, void* window) noexcept;

  // From the front, removes each entry of this thread and then calls
  // enable(window) for it. The search restarts at the front after each
  // call, so a window procedure that runs inside enable() and touches the
  // list cannot leave this walk on a released entry.
  template <typename Enable>
  void release_thread(std::uint32_t thread, Enable&& enable) noexcept {
    while (entry* const found = unlink_first(thread)) {
      void* const window = found->window;
      drop(found);
      enable(window);
    }
  }

  // Calls visit(thread, window) for each entry, front first. This and
  // empty() read the list without the lock: for a list that no other
  // thread changes meanwhile, as a test looks at it.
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
  // Takes the first entry of this thread out of the list, under the lock;
  // null when it has none.
  entry* unlink_first(std::uint32_t thread) noexcept;
  static void drop(entry* gone) noexcept;
  void lock() noexcept;
  void unlock() noexcept;

  std::atomic_flag busy_;  // clear
  entry* front_ = nullptr;
};

// The list that every calibration notice of the process shares.
extern disabled_window_list process_disabled_windows;

}  // namespace systemepc::platform
