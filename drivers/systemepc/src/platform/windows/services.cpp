// The real services of this OS, one instance each for the loaded library.
#include "platform/windows/cd_drives.h"
#include "platform/windows/clock.h"
#include "platform/windows/notice.h"

namespace systemepc::platform {

namespace {
windows_clock system_clock;
windows_cd_drives system_cd_drives;
windows_notice system_notice;
}  // namespace

services system_services() noexcept { return {&system_clock, &system_cd_drives, &system_notice}; }

}  // namespace systemepc::platform
