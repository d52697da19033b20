// --check: a conformance pass over any driver of this interface.
#pragma once

#include "driver.h"

namespace systemepc::probe {

// Prints failures, a line per group and "N passed, M failed"; 0 when all pass.
int run_check(const driver& d);

}  // namespace systemepc::probe
