#pragma once

#include "platform/platform.h"

namespace systemepc::platform {

// The system's clocks; they keep no state.
extern const clock system_clock;

}  // namespace systemepc::platform
