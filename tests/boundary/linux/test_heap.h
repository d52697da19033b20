// The C heap of the test process, counted and able to refuse: the
// definitions in test_heap.cpp replace the C library's malloc family for the
// whole process, the loaded driver included, and forward to glibc's own
// allocator.
#pragma once

#include <cstdint>

namespace systemepc::boundary_test {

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

}  // namespace systemepc::boundary_test
