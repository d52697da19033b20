#pragma once

#include "platform/platform.h"

namespace systemepc::platform {

class linux_clock final : public clock {
 public:
  std::uint32_t uptime_ms() noexcept override;
  local_time local_now() noexcept override;
};

}  // namespace systemepc::platform
