// The C heap of a test or benchmark process, counted and able to refuse:
// the definitions in test_heap.cpp (the target systemepc_test_heap) replace
// the C library's malloc family for the whole process, the loaded driver
// included, and forward to glibc's own allocator.
#pragma once

#include <cstdint>

namespace systemepc::testing {

struct heap_counts {
  std::uint64_t taken = 0;       // blocks handed out
  std::uint64_t given_back = 0;  // blocks freed
};

heap_counts heap_counts_now();

// While one lives, every request for a block fails.
class no_memory {
 public:
  no_memory();
  no_memory(const no_memory&) = delete;
  no_memory& operator=(const no_memory&) = delete;
  ~no_memory();
};

}  // namespace systemepc::testing
