/*
 * Defines the malloc family on top of glibc's __libc_ functions, so that a test can compare blocks
 * taken with blocks given back, or make requests for blocks fail. A request checks the refusing
 * flag, goes to glibc, and passes through counted(). aligned_alloc and posix_memalign call
 * memalign, which does the check and the counting for them. The state is atomic because threads
 * may allocate at the same time.
 */
#include "test_heap.h"

#include <cerrno>
#include <cstddef>

#include <atomic>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace systemepc::testing {

namespace {

// Constant-initialised, so allocations made before other static constructors have run are counted
// too.
std::atomic<std::uint64_t> taken{0};
std::atomic<std::uint64_t> given_back{0};
std::atomic<bool> refusing{false};

// A null result is not counted: a failed request leaves the balance as it was.
void* counted(void* block) {
  if (block != nullptr) taken.fetch_add(1, std::memory_order_relaxed);
  return block;
}

bool refused() { return refusing.load(std::memory_order_relaxed); }

}  // namespace

heap_counts heap_counts_now() { return {taken.load(), given_back.load()}; }

no_memory::no_memory() { refusing.store(true); }
no_memory::~no_memory() { refusing.store(false); }

}  // namespace systemepc::testing

using systemepc::testing::counted;
using systemepc::testing::refused;

extern "C" {

void* malloc(std::size_t size) { return refused() ? nullptr : counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) {
  return refused() ? nullptr : counted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size) {
  // As with a failed realloc in general, the old block stays valid and still belongs to the
  // caller.
  if (refused()) return nullptr;
  if (block == nullptr) return counted(__libc_realloc(block, size));
  // glibc frees the block for a size of 0; otherwise it is the same block,
  // grown or moved.
  if (size == 0) systemepc::testing::given_back.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return refused() ? nullptr : counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

void free(void* block) {
  if (block != nullptr)
    systemepc::testing::given_back.fetch_add(1, std::memory_order_relaxed);
  __libc_free(block);
}

}  // extern "C"
