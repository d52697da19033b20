// The system calls behind the CD drives, as a seam: the library uses the
// kernel's, tests put recording fakes in their place.
#pragma once

namespace systemepc::platform {

struct cd_calls {
  // Calls visit once for each entry name of /sys/class/block; nothing when
  // the folder cannot be read.
  void (*list_block_devices)(void* context,
                             void (*visit)(void* context, const char* name) noexcept) noexcept;
  int (*open)(const char* path, int flags) noexcept;
  int (*ioctl)(int descriptor, unsigned long request, unsigned long argument) noexcept;
  int (*close)(int descriptor) noexcept;
};

// The kernel's.
extern const cd_calls system_cd_calls;

}  // namespace systemepc::platform
