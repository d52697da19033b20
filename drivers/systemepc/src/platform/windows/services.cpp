// The real services of this OS, one instance each for the loaded library,
// and this driver's load steps.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "platform/cd_service.h"
#include "platform/windows/cd_drives.h"
#include "platform/windows/clock.h"
#include "platform/windows/notice.h"

namespace systemepc::platform {

namespace {

constinit windows_cd_drives system_cd_drives;
constinit windows_notice system_notice;

void show_notice(void* context, std::string_view title, std::string_view text) noexcept {
  static_cast<const windows_notice*>(context)->show(title, text);
}

}  // namespace

// The common controls and COM, for the calibration notice's message box,
// on the thread that loads the library.
void load() noexcept {
  InitCommonControls();
  CoInitialize(nullptr);  // result not looked at; never undone
}

services system_services() noexcept {
  return {system_clock, cd_service(system_cd_drives), {&system_notice, show_notice}};
}

}  // namespace systemepc::platform
