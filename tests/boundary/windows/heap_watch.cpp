/*
 * Sums the busy blocks of the heaps that were not there when the watch was constructed: the
 * constructor keeps a list of handles, and a count lists the heaps again and skips those.
 */
#include "heap_watch.h"

#include <windows.h>

#include <algorithm>

namespace systemepc::boundary_test {

namespace {

std::vector<void*> process_heaps() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  // The count can exceed the buffer when heaps appear between the two calls, even with 16 spare
  // places.
  heaps.resize(std::min<std::size_t>(count, heaps.size()));
  return {heaps.begin(), heaps.end()};
}

}  // namespace

heap_watch::heap_watch() : heaps_before_(process_heaps()) {}

std::size_t heap_watch::bytes_in_use() const {
  std::size_t bytes = 0;
  for (void* heap : process_heaps()) {
    if (std::find(heaps_before_.begin(), heaps_before_.end(), heap) != heaps_before_.end()) {
      continue;
    }
    // Locked so that no other thread changes the heap during the walk.
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) bytes += entry.cbData;
    }
    HeapUnlock(heap);
  }
  return bytes;
}

}  // namespace systemepc::boundary_test
