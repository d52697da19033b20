#pragma once

#include "platform/linux/notice_calls.h"
#include "platform/platform.h"

namespace systemepc::platform {

// The calibration notice on Linux: the desktop's own dialog program (zenity,
// else kdialog, else xmessage), started for the call and waited for. Without
// a window system or any of these programs, show() returns at once.
class linux_notice final : public notice {
 public:
  constexpr linux_notice() noexcept : linux_notice(system_notice_calls) {}
  explicit constexpr linux_notice(const notice_calls& calls) noexcept : calls_(&calls) {}

  void show(std::string_view title, std::string_view text) noexcept override;

 private:
  const notice_calls* calls_;
};

}  // namespace systemepc::platform
