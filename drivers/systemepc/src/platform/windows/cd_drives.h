#pragma once

#include <cstdint>

#include "platform/windows/cd_calls.h"

namespace systemepc::platform {

// The CD drives as MCI CD-audio devices, one per drive letter that accepts
// the open, in letter order, with the steps of platform/cd_service.h.
class windows_cd_drives {
 public:
  static constexpr std::uint32_t capacity = 10;

  constexpr windows_cd_drives() noexcept : windows_cd_drives(system_cd_calls) {}
  explicit constexpr windows_cd_drives(const cd_calls& calls) noexcept : calls_(&calls) {}

  // Closes every MCI device of the process, then opens each drive root as a
  // shareable CD-audio device, at most capacity; the last one opened is
  // current. A listing that opens none keeps the current device.
  void rebuild() noexcept;
  // The first listed device becomes current, when there is one.
  void select_first() noexcept;
  // Sends the current device (0 before any ever opened) the door command.
  void door(bool open) noexcept;

 private:
  const cd_calls* calls_;
  std::uint32_t devices_[capacity] = {};
  std::uint32_t count_ = 0;
  std::uint32_t current_ = 0;  // MCI never hands out 0 for an open device
};

}  // namespace systemepc::platform
