// Heap allocations made by the whole process since it started.
#pragma once

#include <atomic>
#include <cstdint>

namespace systemepc::bench {
extern std::atomic<std::uint64_t> allocations;
}  // namespace systemepc::bench
