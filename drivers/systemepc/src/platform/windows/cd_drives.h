#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/windows/cd_calls.h"

namespace systemepc::platform {

// The CD drives as MCI CD-audio devices, one per drive letter that accepts
// the open, in letter order.
class windows_cd_drives final : public cd_drives {
 public:
  static constexpr std::uint32_t capacity = 10;

  constexpr windows_cd_drives() noexcept : windows_cd_drives(system_cd_calls) {}
  explicit constexpr windows_cd_drives(const cd_calls& calls) noexcept : calls_(&calls) {}

  void rebuild() noexcept override;
  void select_first() noexcept override;
  void door(bool open) noexcept override;

 private:
  const cd_calls* calls_;
  std::uint32_t devices_[capacity] = {};
  std::uint32_t count_ = 0;
  std::uint32_t current_ = 0;  // MCI never hands out 0 for an open device
};

}  // namespace systemepc::platform
