// The disabled-window list's entries, in the library's private memory.
#include "platform/windows/disabled_windows.h"

#include <new>

#include "memory/memory.h"

namespace systemepc::platform {

// Constant-initialised, so the list is usable before any dynamic initialiser has run.
constinit disabled_window_list process_disabled_windows;

void disabled_window_list::lock() noexcept {
  // Acquire pairs with the release in unlock(), so the new holder sees the links the last one
  // wrote.
  while (busy_.test_and_set(std::memory_order_acquire)) {
  }
}

void disabled_window_list::unlock() noexcept { busy_.clear(std::memory_order_release); }

bool disabled_window_list::push_front(std::uint32_t thread, void* window) noexcept {
  void* const block = memory::allocate(sizeof(entry));
  if (block == nullptr) return false;
  entry* const added = new (block) entry{thread, window, nullptr};
  lock();
  added->next = front_;
  front_ = added;
  unlock();
  return true;
}

disabled_window_list::entry* disabled_window_list::unlink_first(std::uint32_t thread) noexcept {
  lock();
  // link addresses the pointer that leads to an entry, so front and middle removals are the same
  // write: for threads 7, 9 and a search for 9, link ends at the first entry's next.
  entry** link = &front_;
  while (*link != nullptr && (*link)->thread != thread) link = &(*link)->next;
  entry* const found = *link;
  if (found != nullptr) *link = found->next;
  unlock();
  return found;
}

void disabled_window_list::drop(entry* gone) noexcept { memory::release(gone); }

}  // namespace systemepc::platform
