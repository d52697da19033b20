// The two Windows calls behind the CD drives, as a seam: the library uses
// the system's, tests put recording fakes in their place.
#pragma once

#include <cstdint>

namespace systemepc::platform {

struct cd_calls {
  void* context;
  // GetLogicalDriveStringsA(size, buffer)
  std::uint32_t (*logical_drive_strings)(void* context, std::uint32_t size, char* buffer) noexcept;
  // mciSendCommandA(device, message, flags, parameters)
  std::uint32_t (*send_command)(void* context, std::uint32_t device, std::uint32_t message,
                                std::uintptr_t flags, std::uintptr_t parameters) noexcept;
};

// Kernel32 and winmm themselves.
extern const cd_calls system_cd_calls;

}  // namespace systemepc::platform
