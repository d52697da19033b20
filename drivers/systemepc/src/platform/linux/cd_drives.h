#pragma once

#include <cstdint>

#include "platform/linux/cd_calls.h"

namespace systemepc::platform {

// The CD drives as the SCSI CD-ROM block devices srN, in the order of N,
// with the steps of platform/cd_service.h. A drive is opened only for the
// moment of a check or a door command: the kernel refuses to eject a tray
// while anyone else holds the drive open.
class linux_cd_drives {
 public:
  static constexpr std::uint32_t capacity = 10;

  constexpr linux_cd_drives() noexcept : linux_cd_drives(system_cd_calls) {}
  explicit constexpr linux_cd_drives(const cd_calls& calls) noexcept : calls_(&calls) {}

  // Lists the drives that open, at most capacity; the last one opened is
  // current. A listing that opens none keeps the current drive.
  void rebuild() noexcept;
  // The first listed drive becomes current, when there is one.
  void select_first() noexcept;
  // Asks the current drive, if there has ever been one, to open (true) or
  // close (false) its door.
  void door(bool open) noexcept;

 private:
  static constexpr std::int32_t no_drive = -1;

  const cd_calls* calls_;
  std::int32_t drives_[capacity] = {};  // the N of each /dev/srN
  std::uint32_t count_ = 0;
  std::int32_t current_ = no_drive;
};

}  // namespace systemepc::platform
