// The library's calibration notice on Windows: the steps through user32
// and kernel32, recorded in the process-wide list.
#include "platform/windows/notice.h"

namespace systemepc::platform {

void windows_notice::show(std::string_view title, std::string_view text) noexcept {
  notice_steps::show<system_window_calls, process_disabled_windows>(title, text);
}

}  // namespace systemepc::platform
