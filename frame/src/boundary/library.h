// The frame's own state, the result buffer, and the load steps. The OS's
// entry point (an ELF constructor and destructor, or DllMain) runs them.
#pragma once

#include "boundary/result_buffer.h"

namespace systemepc::boundary {

// The library's one result string, that every text result is written into.
result_buffer& result_string() noexcept;

// The load steps, the same on every OS: the private memory, the result
// buffer, then the driver's core; and at unload the core, then the private
// memory.
void load() noexcept;
void unload() noexcept;

}  // namespace systemepc::boundary
