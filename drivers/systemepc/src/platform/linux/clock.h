#pragma once

#include <cstdint>

#include "platform/linux/clock_calls.h"
#include "platform/platform.h"

namespace systemepc::platform {

// The clocks on Linux: CLOCK_BOOTTIME counts time suspended, as the uptime
// must; the local time is that of the current time in the zone as it is
// now, a change of TZ or of /etc/localtime seen within 10 ms
// (zone_watch.h). The clock itself keeps no state.
class linux_clock {
 public:
  constexpr linux_clock() noexcept : linux_clock(system_clock_calls) {}
  explicit constexpr linux_clock(const clock_calls& calls) noexcept : calls_(&calls) {}

  // Milliseconds since the system started, truncated to 32 bits; 0 when the
  // clock cannot be read.
  std::uint32_t uptime_ms() const noexcept;
  // The local date and time now; 1970-01-01 00:00:00 when it has no local
  // fields.
  local_time local_now() const noexcept;

 private:
  const clock_calls* calls_;
};

// The clock service on one such clock, which must outlive it.
platform::clock clock_service(linux_clock& clock) noexcept;

}  // namespace systemepc::platform
