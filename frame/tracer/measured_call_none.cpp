// One calling convention on this target: calls go through typed pointers.
#include "tracer/measured_call.h"

namespace systemepc::tracer {

bool measured_calls_available() noexcept { return false; }
measured_result call_measured(void*, const std::uint32_t*, int, bool) noexcept { return {}; }

}  // namespace systemepc::tracer
