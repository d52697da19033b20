// --check: a conformance pass over any driver of this interface.
#pragma once

#include <string>

#include "calls.h"
#include "host/description.h"

namespace systemepc::probe {

// Prints where the description came from (source), failures, the cases the
// driver's answers left unchecked, a line per group, what the description
// kept it from calling and "N passed, M failed"; 0 when all pass.
int run_check(const driver& d, const host::driver_description& description,
              const std::string& source);

}  // namespace systemepc::probe
