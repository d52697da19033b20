// The private memory on Linux is the C heap: each owner releases its blocks.
#include <cstdlib>

#include "memory/memory.h"

namespace systemepc::memory {

void open_private_memory() noexcept {}
void close_private_memory() noexcept {}
void* allocate(std::size_t size) noexcept { return std::malloc(size); }
void release(void* block) noexcept { std::free(block); }

}  // namespace systemepc::memory
