#pragma once

#include <atomic>
#include <cstdint>

#include "platform/windows/cd_calls.h"

namespace systemepc::platform {

// The CD drives as MCI CD-audio devices, one per drive letter that accepts
// the open, in letter order, with the steps of platform/cd_service.h. A
// listing is made in the rebuild's own variables and published whole, as
// the devices of its first and last drives, so that calls from several
// threads at once (which the interface does not allow, but hosts make) each
// see one whole listing.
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
  static constexpr std::uint32_t no_device = 0;  // MCI never hands out 0 for an open device

  const cd_calls* calls_;
  std::atomic<std::uint32_t> first_ = no_device;  // of the last listing
  std::atomic<std::uint32_t> current_ = no_device;
};

}  // namespace systemepc::platform
