// One calling convention on this target: nothing to measure.
#include "measured_call/measured_call.h"

namespace systemepc::host {

bool measured_calls_available() { return false; }
measured_call call_measured_words(void*, const std::uint32_t*, int, bool) { return {}; }

}  // namespace systemepc::host
