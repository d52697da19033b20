// The driver's own configuration: one for the library, read on first use
// from beside the library's file (core::library_path()).
#include <atomic>

#include "config/config.h"
#include "core/core.h"

namespace systemepc::config {

namespace {

// The driver's configuration, read on first use by one thread while any
// other waits for it.
constinit configuration driver_configuration;
constinit std::atomic<int> driver_state{0};  // 0 unread, 1 reading, 2 read
constexpr int unread = 0, reading = 1, ready = 2;

const configuration& the_configuration() noexcept {
  int state = driver_state.load(std::memory_order_acquire);
  if (state == ready) return driver_configuration;
  if (state == unread &&
      driver_state.compare_exchange_strong(state, reading, std::memory_order_acquire)) {
    driver_configuration.read(core::library_path(), os::windows_paths(),
                              file_source{nullptr, os::read_file});
    driver_state.store(ready, std::memory_order_release);
    return driver_configuration;
  }
  while (driver_state.load(std::memory_order_acquire) != ready) os::yield();
  return driver_configuration;
}

}  // namespace

bool value(std::string_view key, char* out, std::size_t size) noexcept {
  return the_configuration().value(key, out, size);
}

bool integer(std::string_view key, std::int64_t& out) noexcept {
  return the_configuration().integer(key, out);
}

std::string_view file() noexcept { return the_configuration().file(); }
std::string_view problem() noexcept { return the_configuration().problem(); }

std::string_view driver_name() noexcept {
  return paths::driver_name(core::library_path(), os::windows_paths());
}

}  // namespace systemepc::config
