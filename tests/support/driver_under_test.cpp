/*
 * Answers the path in SYSTEMEPC_DRIVER_PATH, stored on first use.
 */
#include "driver_under_test.h"

namespace systemepc::testing {

const std::string& driver_path() {
  static const std::string path = SYSTEMEPC_DRIVER_PATH;
  return path;
}

}  // namespace systemepc::testing
