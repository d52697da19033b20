#pragma once

#include <string_view>

#include "platform/linux/notice_calls.h"

namespace systemepc::platform {

// The calibration notice on Linux: the desktop's own dialog program (zenity,
// else kdialog, else xmessage), started for the call and waited for. Without
// a window system or any of these programs, show() returns at once.
class linux_notice {
 public:
  constexpr linux_notice() noexcept : linux_notice(system_notice_calls) {}
  explicit constexpr linux_notice(const notice_calls& calls) noexcept : calls_(&calls) {}

  // Shows the box with this title and text (Windows-1252) and returns when
  // the user closes it, or at once when it cannot be shown.
  void show(std::string_view title, std::string_view text) noexcept;

 private:
  const notice_calls* calls_;
};

}  // namespace systemepc::platform
