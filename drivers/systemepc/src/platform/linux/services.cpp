// The real services of this OS, one instance each for the loaded library.
#include "platform/linux/cd_drives.h"
#include "platform/linux/clock.h"
#include "platform/linux/notice.h"

namespace systemepc::platform {

namespace {
linux_clock system_clock;
linux_cd_drives system_cd_drives;
linux_notice system_notice;
}  // namespace

services system_services() noexcept { return {&system_clock, &system_cd_drives, &system_notice}; }

}  // namespace systemepc::platform
