/*
 * Reports the stack check as unavailable and every delta as 0.
 */
#include "stack_check.h"

namespace systemepc::testing {

bool stack_check_available() { return false; }
int stack_delta(void*, const std::uint32_t*, int, bool) { return 0; }

}  // namespace systemepc::testing
