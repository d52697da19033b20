#pragma once

#include "platform/platform.h"

namespace systemepc::platform {

class windows_notice final : public notice {
 public:
  void show(std::string_view /*title*/, std::string_view /*text*/) noexcept override {}
};

}  // namespace systemepc::platform
