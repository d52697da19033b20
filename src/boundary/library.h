// The loaded library: its one system instance and the argument copies,
// built at load and destroyed at unload, and the result buffer. The exports
// reach them through the_library() and the_results().
#pragma once

#include "boundary/argument_text.h"
#include "boundary/result_buffer.h"
#include "pcsystem/pc_system.h"

namespace systemepc::boundary {

struct library {
  pcsystem::pc_system system;
  argument_text first_argument;
  argument_text second_argument;
};

library& the_library() noexcept;
result_buffer& the_results() noexcept;

// The load steps shared by every OS, split where Windows adds its own.
void load_memory_and_results() noexcept;  // private memory, result buffer
void load_state() noexcept;               // read-back table, the system
void unload() noexcept;                   // everything, private memory last

}  // namespace systemepc::boundary
