#include "boundary/library.h"

#include "core/core.h"
#include "memory/memory.h"

namespace systemepc::boundary {

namespace {

// Constant-initialized: nothing is built before load or after unload.
result_buffer results;

}  // namespace

result_buffer& result_string() noexcept { return results; }

void load() noexcept {
  memory::open_private_memory();
  results.store("");
  core::load();
}

void unload() noexcept {
  core::unload();
  memory::close_private_memory();
}

}  // namespace systemepc::boundary
