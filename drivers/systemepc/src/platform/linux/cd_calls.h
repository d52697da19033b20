// The system calls behind the CD drives, as a seam: the library uses the
// kernel's, tests put recording fakes in their place.
#pragma once

namespace systemepc::platform {

// Called once for each name a listing finds.
struct name_visitor {
  void* context;
  void (*visit)(void* context, const char* name) noexcept;
};

struct cd_calls {
  void* context;
  // Visits each entry name of /sys/class/block; none when the folder
  // cannot be read.
  void (*list_block_devices)(void* context, name_visitor visitor) noexcept;
  int (*open)(void* context, const char* path, int flags) noexcept;
  int (*ioctl)(void* context, int descriptor, unsigned long request,
               unsigned long argument) noexcept;
  int (*close)(void* context, int descriptor) noexcept;
};

// The kernel's.
extern const cd_calls system_cd_calls;

}  // namespace systemepc::platform
