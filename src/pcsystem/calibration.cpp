#include "pcsystem/pc_system.h"

namespace systemepc::pcsystem {

std::string_view pc_system::calibration() noexcept {
  // This system calibrates nothing: it only tells the user so.
  services_.notice->show("Message envoy\xE9 par calibration",
                         "(cet exemple n'a aucune action r\xE9"
                         "elle)");
  return "rien";
}

}  // namespace systemepc::pcsystem
