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
      return seconds_field(wall_clock_seconds(services_.clock->local_now()));
    case 1:
      return static_cast<std::int32_t>(services_.clock->uptime_ms());
    case 2:
      return wall_clock_seconds(services_.clock->local_now());
    case 3:
      return integer_output_;
    default:
      return undefined_analog;
  }
}

double pc_system::ead(std::int32_t channel) noexcept {
  real_reading_ = undefined_real;
  switch (channel) {
    case 0:
      real_reading_ = seconds_field(wall_clock_seconds(services_.clock->local_now()));
      break;
    case 1:
      real_reading_ = static_cast<std::int32_t>(services_.clock->uptime_ms());
      break;
    case 2:
      real_reading_ = wall_clock_years(wall_clock_seconds(services_.clock->local_now()));
      break;
    case 3:
      real_reading_ = real_output_;
      break;
    default:
      break;
  }
  return real_reading_;
}

}  // namespace systemepc::pcsystem
