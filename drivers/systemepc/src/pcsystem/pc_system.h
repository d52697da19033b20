// The simulated PC system: what each core operation of this driver answers,
// and the state it owns. The driver's core (systemepc.cpp) builds one
// instance at load on the OS's services and destroys it at unload; tests
// build their own on fake platform services.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/core.h"
#include "platform/platform.h"

namespace systemepc::pcsystem {

inline constexpr std::size_t readback_channels = 9;

// The longest text the system answers (the detail text); names.cpp checks it
// against every table.
inline constexpr std::size_t longest_text = 57;

class pc_system {
 public:
  // readback_table: 9 entries that nothing writes; it must outlive the system.
  pc_system(const platform::services& services, const std::int32_t* readback_table) noexcept
      : services_(services), readback_table_(readback_table) {}

  // Inputs.
  std::int32_t ea(std::int32_t channel) noexcept;
  double ead(std::int32_t channel) noexcept;
  // Binary input 0 reads 1, binary input 1 reads 0.
  static std::int32_t eb(std::int32_t channel) noexcept {
    return channel == 0 ? 1 : channel == 1 ? 0 : core::undefined_binary;
  }

  // Outputs and read-back.
  std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept;
  double sad(std::int32_t channel, double value) noexcept;
  // The binary-output set: channel 0 moves the first CD drive's door, every
  // other channel only rescans the drives.
  std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept;
  std::int32_t rsa(std::int32_t /*channel*/) const noexcept { return integer_output_; }
  double rsad(std::int32_t /*channel*/) const noexcept { return real_output_; }
  std::int32_t rsb(std::int32_t channel) const noexcept;

  // Names and identification: constant Windows-1252 texts, "" for a channel
  // a table does not hold.
  static std::string_view nea(std::int32_t channel) noexcept;
  static std::string_view nead(std::int32_t channel) noexcept;
  static std::string_view neb(std::int32_t channel) noexcept;
  static std::string_view nsa(std::int32_t channel) noexcept;
  static std::string_view nsad(std::int32_t channel) noexcept;
  static std::string_view nsb(std::int32_t channel) noexcept;
  static std::string_view titre() noexcept;
  static std::string_view ctitre() noexcept;
  static std::string_view detail() noexcept;
  static std::string_view cdetail() noexcept;

  // Shows the calibration notice, returns when it is closed; answers "rien".
  std::string_view calibration() noexcept;

 private:
  std::uint32_t uptime_ms() const noexcept {
    return services_.clock.uptime_ms(services_.clock.context);
  }
  platform::local_time local_now() const noexcept {
    return services_.clock.local_now(services_.clock.context);
  }

  platform::services services_;
  const std::int32_t* readback_table_;
  std::int32_t integer_output_ = 0;
  double real_output_ = 0.0;
};

}  // namespace systemepc::pcsystem
