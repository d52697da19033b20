// The clocks on Linux: CLOCK_BOOTTIME counts time suspended, as the uptime
// must; the local time is localtime_r of the current time.
#include <ctime>

#include "platform/linux/clock.h"

namespace systemepc::platform {

namespace {

std::uint32_t uptime_ms(void* /*context*/) noexcept {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

local_time local_now(void* /*context*/) noexcept {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  localtime_r(&now, &fields);
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

}  // namespace

const clock system_clock = {nullptr, uptime_ms, local_now};

}  // namespace systemepc::platform
