// Measures how a call leaves the stack pointer, for the calling-convention
// check on 32-bit x86.
#pragma once

#include <cstdint>

namespace systemepc::testing {

// False where there is a single calling convention and nothing to measure.
bool stack_check_available();

// Pushes bytes / 4 argument words (first word lowest, as C pushes them),
// calls function and returns the stack pointer after the call minus the one
// before the pushes: 0 when the callee removed its arguments (stdcall),
// -bytes when it left them to the caller (cdecl). A double result is popped
// off the x87 stack.
int stack_delta(void* function, const std::uint32_t* words, int bytes, bool returns_double);

}  // namespace systemepc::testing
