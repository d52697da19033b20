#pragma once

#include <atomic>
#include <cstdint>

#include "platform/linux/cd_calls.h"

namespace systemepc::platform {

// The CD drives as the SCSI CD-ROM block devices srN, in the order of N,
// with the steps of platform/cd_service.h. A drive is opened only for the
// moment of a check or a door command: the kernel refuses to eject a tray
// while anyone else holds the drive open. A listing is made in the rebuild's
// own variables and published whole, as the N of its first and last drives,
// so that calls from several threads at once (which the interface does not
// allow, but hosts make) each see one whole listing.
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
  std::atomic<std::int32_t> first_ = no_drive;    // of the last listing; none when it had none
  std::atomic<std::int32_t> current_ = no_drive;  // the N of /dev/srN
};

}  // namespace systemepc::platform
