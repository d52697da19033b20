#include "boundary/library.h"

#include "core/core.h"
#include "memory/memory.h"

namespace systemepc::boundary {

namespace {

// Constant-initialized: nothing is built before load or after unload.
result_buffer results;

}  // namespace

result_buffer& the_results() noexcept { return results; }

void load_memory_and_results() noexcept {
  memory::open_private_memory();
  results.store("");
}

void load_core() noexcept { core::load(); }

void unload() noexcept {
  core::unload();
  memory::close_private_memory();
}

}  // namespace systemepc::boundary
