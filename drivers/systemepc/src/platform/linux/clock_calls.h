// The C library's calls behind the clocks, as a seam: the library uses the
// system's, tests put fakes in their place. Times are 64-bit seconds on
// every target, so that nothing here stops at 2038.
#pragma once

#include <cstdint>
#include <ctime>

namespace systemepc::platform {

struct clock_calls {
  void* context;
  // clock_gettime(CLOCK_BOOTTIME): false when the clock cannot be read.
  bool (*boot_time)(void* context, std::int64_t* seconds, std::int64_t* nanoseconds) noexcept;
  // time(): seconds since 1970-01-01 00:00:00 UTC.
  std::int64_t (*now)(void* context) noexcept;
  // The local fields of a time (tm_year to tm_sec at least) in the time
  // zone as it is now (zone_watch.h gives how soon a change is seen);
  // false when there are none.
  bool (*local_fields)(void* context, std::int64_t time, std::tm* fields) noexcept;
};

// The C library's: where time_t has 32 bits, the 64-bit functions of glibc
// 2.34 and later, looked up at run time, else the 32-bit ones.
extern const clock_calls system_clock_calls;

}  // namespace systemepc::platform
