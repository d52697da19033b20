/*
 * Answers the CD drive interface on Windows with empty bodies, so no call touches a drive.
 */
#pragma once

#include "platform/platform.h"

namespace systemepc::platform {

class windows_cd_drives final : public cd_drives {
 public:
  void rebuild() noexcept override {}
  void select_first() noexcept override {}
  void door(bool /*open*/) noexcept override {}
};

}  // namespace systemepc::platform
