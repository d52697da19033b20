#pragma once

#include <cstdint>

#include "platform/linux/cd_calls.h"
#include "platform/platform.h"

namespace systemepc::platform {

// The CD drives as the SCSI CD-ROM block devices srN, in the order of N.
// A drive is opened only for the moment of a check or a door command: the
// kernel refuses to eject a tray while anyone else holds the drive open.
class linux_cd_drives final : public cd_drives {
 public:
  static constexpr std::uint32_t capacity = 10;

  constexpr linux_cd_drives() noexcept : linux_cd_drives(system_cd_calls) {}
  explicit constexpr linux_cd_drives(const cd_calls& calls) noexcept : calls_(&calls) {}

  void rebuild() noexcept override;
  void select_first() noexcept override;
  void door(bool open) noexcept override;

 private:
  static constexpr std::int32_t no_drive = -1;

  const cd_calls* calls_;
  std::int32_t drives_[capacity] = {};  // the N of each /dev/srN
  std::uint32_t count_ = 0;
  std::int32_t current_ = no_drive;
};

}  // namespace systemepc::platform
