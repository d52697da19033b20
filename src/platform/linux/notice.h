#pragma once

#include "platform/platform.h"

namespace systemepc::platform {

// The calibration notice on Linux: the desktop's own dialog program (zenity,
// else kdialog, else xmessage), started for the call and waited for. Without
// a window system or any of these programs, show() returns at once.
class linux_notice final : public notice {
 public:
  void show(std::string_view title, std::string_view text) noexcept override;
};

}  // namespace systemepc::platform
