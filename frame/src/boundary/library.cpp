#include "boundary/library.h"

#include <new>

#include "core/core.h"
#include "memory/memory.h"

namespace systemepc::boundary {

namespace {

// Raw storage, so that nothing is built before load or after unload.
alignas(frame_state) unsigned char frame_storage[sizeof(frame_state)];
result_buffer results;

}  // namespace

frame_state& the_frame() noexcept {
  return *std::launder(reinterpret_cast<frame_state*>(frame_storage));
}
result_buffer& the_results() noexcept { return results; }

void load_memory_and_results() noexcept {
  memory::open_private_memory();
  results.store("");
}

void load_core() noexcept {
  new (frame_storage) frame_state{};
  core::load();
}

void unload() noexcept {
  core::unload();
  the_frame().~frame_state();
  memory::close_private_memory();
}

}  // namespace systemepc::boundary
