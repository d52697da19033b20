// The heap memory a loaded driver holds, as far as a test can see it: on
// Linux the process's C heap (the driver's private memory is the C heap),
// on Windows the heaps made after the watch began (the driver's private
// heap, made when the driver loads).
#pragma once

#include <cstddef>
#include <vector>

namespace systemepc::boundary_test {

class heap_watch {
 public:
  // Before the driver loads.
  heap_watch();

  // Bytes in blocks handed out and not yet given back.
  std::size_t bytes_in_use() const;

 private:
  std::vector<void*> heaps_before_;  // Windows: the heaps that are not the driver's
};

}  // namespace systemepc::boundary_test
