/*
 * Says measured calls are unavailable and returns an empty result, calling nothing.
 */
#include "measured_call.h"

namespace systemepc::probe {

bool measured_calls_available() { return false; }
measured_call call_measured(void*, const std::uint32_t*, int, bool) { return {}; }

}  // namespace systemepc::probe
