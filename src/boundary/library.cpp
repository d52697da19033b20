#include "boundary/library.h"

#include <cstring>
#include <new>

#include "platform/memory.h"

namespace systemepc::boundary {

namespace {

// Raw storage, so that nothing is built before load or after unload.
alignas(library) unsigned char library_storage[sizeof(library)];
result_buffer results;
std::int32_t* readback_table = nullptr;

// Read when the private memory had no room for the table: nothing writes it.
constexpr std::int32_t zero_table[pcsystem::readback_channels] = {};

}  // namespace

library& the_library() noexcept {
  return *std::launder(reinterpret_cast<library*>(library_storage));
}
result_buffer& the_results() noexcept { return results; }

void load_memory_and_results() noexcept {
  platform::open_private_memory();
  results.store("");
}

void load_state() noexcept {
  readback_table = static_cast<std::int32_t*>(
      platform::allocate(sizeof(std::int32_t) * pcsystem::readback_channels));
  if (readback_table != nullptr) {
    std::memset(readback_table, 0, sizeof(std::int32_t) * pcsystem::readback_channels);
  }
  new (library_storage)
      library{pcsystem::pc_system(platform::system_services(),
                                  readback_table != nullptr ? readback_table : zero_table),
              {},
              {}};
}

void unload() noexcept {
  the_library().~library();
  platform::release(readback_table);
  readback_table = nullptr;
  platform::close_private_memory();
}

}  // namespace systemepc::boundary
