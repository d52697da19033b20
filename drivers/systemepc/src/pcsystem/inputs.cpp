/*
 * Answers the analog inputs as an integer (ea) or a real (ead). Channels 0 to 2 read the platform
 * clock afresh on each call; channel 3 gives back the value kept by sa or sad, 0 before the first.
 */
#include "core/core.h"
#include "pcsystem/pc_system.h"
#include "pcsystem/wall_clock.h"

namespace systemepc::pcsystem {

namespace {
using core::undefined_analog;
using core::undefined_real;
}  // namespace

std::int32_t pc_system::ea(std::int32_t channel) noexcept {
  switch (channel) {
    case 0:
      return seconds_field(wall_clock_seconds(local_now()));
    case 1:
      return static_cast<std::int32_t>(uptime_ms());
    case 2:
      return wall_clock_seconds(local_now());
    case 3:
      return integer_output_;
    default:
      return undefined_analog;
  }
}

double pc_system::ead(std::int32_t channel) noexcept {
  switch (channel) {
    case 0:
      return seconds_field(wall_clock_seconds(local_now()));
    case 1:
      // Signed 32-bit first, as in ea: 2147483648 ms, about 24.9 days, reads as -2147483648.0.
      return static_cast<std::int32_t>(uptime_ms());
    case 2:
      return wall_clock_years(wall_clock_seconds(local_now()));
    case 3:
      return real_output_;
    default:
      return undefined_real;
  }
}

}  // namespace systemepc::pcsystem
