// The clocks on Windows: GetTickCount and GetLocalTime.
#include <windows.h>

#include "platform/windows/clock.h"

namespace systemepc::platform {

std::uint32_t windows_clock::uptime_ms() noexcept { return GetTickCount(); }

local_time windows_clock::local_now() noexcept {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace systemepc::platform
