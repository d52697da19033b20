/*
 * Reads a figure for the process's C heap as a whole, so the constructor has nothing to record.
 */
#include "heap_watch.h"

#include "memory_use.h"

namespace systemepc::boundary_test {

heap_watch::heap_watch() = default;

std::size_t heap_watch::bytes_in_use() const { return testing::heap_in_use(); }

}  // namespace systemepc::boundary_test
