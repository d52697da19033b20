#include "pcsystem/pc_system.h"
#include "textnum/rounding.h"

namespace systemepc::pcsystem {

std::int32_t pc_system::sa(std::int32_t /*channel*/, std::int32_t value) noexcept {
  integer_output_ = value;
  return value;
}

double pc_system::sad(std::int32_t channel, double value) noexcept {
  if (channel == 0) {
    sb(0, textnum::round_channel(value));
  } else if (channel == 1) {
    real_output_ = value;
  }
  return value;
}

std::int32_t pc_system::sb(std::int32_t channel, std::int32_t value) noexcept {
  const platform::cd_drives& drives = services_.cd_drives;
  if (channel == 0) {
    drives.move_first_door(drives.context, value != 0);  // on every call: no door state is kept
  } else {
    drives.rescan(drives.context);
  }
  return value;
}

std::int32_t pc_system::rsb(std::int32_t channel) const noexcept {
  // Nothing writes the table; channels outside it read 0 and touch nothing.
  if (channel < 0 || channel >= static_cast<std::int32_t>(readback_channels)) return 0;
  return readback_table_[channel];
}

}  // namespace systemepc::pcsystem
