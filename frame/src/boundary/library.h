// The frame's own state, the result buffer, and the load steps. The OS's
// entry point (an ELF constructor and destructor, or DllMain) runs them.
#pragma once

#include "boundary/result_buffer.h"

namespace systemepc::boundary {

result_buffer& the_results() noexcept;

// The load steps shared by every OS, split where Windows adds its own.
void load_memory_and_results() noexcept;  // private memory, result buffer
void load_core() noexcept;                // the driver's core
void unload() noexcept;                   // the core, private memory last

}  // namespace systemepc::boundary
