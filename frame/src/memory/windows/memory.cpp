// The private memory on Windows: a heap of the library's own, destroyed with
// everything in it at unload.
#include <windows.h>

#include "memory/memory.h"

namespace systemepc::memory {

namespace {
HANDLE private_heap = nullptr;
}

// Without HEAP_NO_SERIALIZE: racing calls of a host that breaks the rule of
// one call at a time take their blocks one after the other.
void open_private_memory() noexcept { private_heap = HeapCreate(0, 4096, 0); }

void close_private_memory() noexcept {
  if (private_heap != nullptr) HeapDestroy(private_heap);
  private_heap = nullptr;
}

void* allocate(std::size_t size) noexcept {
  return private_heap != nullptr ? HeapAlloc(private_heap, 0, size) : nullptr;
}

void release(void* block) noexcept {
  if (private_heap != nullptr && block != nullptr) HeapFree(private_heap, 0, block);
}

}  // namespace systemepc::memory
