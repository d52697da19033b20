// The library's private memory: set up at load, released at unload. On
// Windows a private heap (initial size 4096 bytes, growable); elsewhere the
// C heap. Everything the library allocates comes from here.
#pragma once

#include <cstddef>

namespace systemepc::memory {

void open_private_memory() noexcept;
// On Windows destroys the heap and with it every block still in it;
// elsewhere each owner releases its own blocks first.
void close_private_memory() noexcept;

// Null when memory cannot be had. Both may be called from several threads
// at once (the C heap; on Windows a heap that serializes its calls), as a
// host that breaks the rule of one call at a time makes them.
void* allocate(std::size_t size) noexcept;
void release(void* block) noexcept;

}  // namespace systemepc::memory
