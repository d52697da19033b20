// The frame's own state, built at load and destroyed at unload: the result
// buffer and the two argument copies. The OS's entry point (an ELF
// constructor and destructor, or DllMain) runs the load steps.
#pragma once

#include "boundary/argument_text.h"
#include "boundary/result_buffer.h"

namespace systemepc::boundary {

struct frame_state {
  argument_text first_argument;
  argument_text second_argument;
};

frame_state& the_frame() noexcept;
result_buffer& the_results() noexcept;

// The load steps shared by every OS, split where Windows adds its own.
void load_memory_and_results() noexcept;  // private memory, result buffer
void load_core() noexcept;                // the frame's state, then the driver's core
void unload() noexcept;                   // the core, the frame, private memory last

}  // namespace systemepc::boundary
