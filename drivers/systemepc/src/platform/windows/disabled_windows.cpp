// The disabled-window list's entries, in the library's private memory.
#include "platform/windows/disabled_windows.h"

#include <new>

#include "memory/memory.h"

namespace systemepc::platform {

constinit disabled_window_list process_disabled_windows;

bool disabled_window_list::push_front(std::uint32_t thread, void* window) noexcept {
  void* const block = memory::allocate(sizeof(entry));
  if (block == nullptr) return false;
  front_ = new (block) entry{thread, window, front_};
  return true;
}

void disabled_window_list::drop(entry* gone) noexcept { memory::release(gone); }

}  // namespace systemepc::platform
