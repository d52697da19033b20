// The clocks on Windows: GetTickCount and GetLocalTime.
#include <windows.h>

#include "platform/windows/clock.h"

namespace systemepc::platform {

namespace {

std::uint32_t uptime_ms(void* /*context*/) noexcept { return GetTickCount(); }

local_time local_now(void* /*context*/) noexcept {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace

const clock system_clock = {nullptr, uptime_ms, local_now};

}  // namespace systemepc::platform
