// The real services of this OS, one instance each for the loaded library.
#include "platform/cd_service.h"
#include "platform/linux/cd_drives.h"
#include "platform/linux/clock.h"
#include "platform/linux/notice.h"

namespace systemepc::platform {

namespace {

constinit linux_clock system_linux_clock;
constinit linux_cd_drives system_cd_drives;
constinit linux_notice system_notice;

void show_notice(void* context, std::string_view title, std::string_view text) noexcept {
  static_cast<linux_notice*>(context)->show(title, text);
}

}  // namespace

// Nothing to prepare: every service sets up what it needs when called.
void load() noexcept {}

services system_services() noexcept {
  return {clock_service(system_linux_clock),
          cd_service(system_cd_drives),
          {&system_notice, show_notice}};
}

}  // namespace systemepc::platform
