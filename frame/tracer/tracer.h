// The tracer: it loads the real driver it is told of, and every export
// forwards its call unchanged and appends one line for it to the trace
// file before it returns. The trace's lines (load, ready, error, call, note,
// unload) are those of docs/reference/trace-format.md, written in the
// notation of trace/notation.h; a call's line is written when it returns,
// with its notes after it, in one append (mapped_trace.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "trace/notation.h"
#include "tracer/settings.h"
#include "tracer/value.h"

namespace systemepc::tracer {

using trace::line;

// At load, from the OS's load step: reads the settings, opens the trace and
// writes the load line. Nothing is loaded there (on Windows the loader's
// lock is held): the driver waits for the first call. own_entry is the
// address of something inside the tracer (not an export, which the loader
// may bind to another library), to tell a driver that is this very library;
// who must outlive the tracer's load. A relative driver path with a folder
// in it is made absolute then, as the trace file's path is taken then.
void load(const identity& who, const void* own_mark) noexcept;
// In a child process forked after load, before anything else runs there:
// the child's first call starts a session of its own, in a trace file of
// its own (the parent's name followed by ".PID", the parent holding its
// own), with its load and ready lines.
void forked() noexcept;
// At the start of every call: the first one loads the driver, resolves its
// entry points, reads its name lists and writes the ready line (or the
// error one); a call that comes while another thread's first call does so
// waits for it, unless it holds the OS loader's lock (then it goes on
// without the driver). Once loaded, an atomic read.
void use_driver() noexcept;
// At unload: the driver is released unless the process is ending (Windows
// then unloads it on its own).
void unload(bool process_ending) noexcept;

// The driver's entry point of that index in the list, or null when there is
// no driver, it lacks that one or it is not loaded yet.
void* real_entry(std::size_t index) noexcept;

// Where a host's call came from, for the convention check on 32-bit x86
// Windows: the stack pointer at the call instruction (its first argument's
// address) and the return address.
struct host_stack {
  std::uintptr_t stack = 0;
  std::uintptr_t return_address = 0;
};

// One traced call, from the moment the host's call arrives to the moment
// its line is written.
class call {
 public:
  call(std::size_t index, const value* arguments, host_stack where) noexcept;
  call(const call&) = delete;
  call& operator=(const call&) = delete;

  // Around the call of the driver: the times, and how the call left the
  // stack (expected_delta where nothing is measured).
  void entered() noexcept;
  void returned(int stack_delta) noexcept;
  // Writes the line with the result, and its notes.
  void finish(const value& result) noexcept;

 private:
  struct overlap {
    std::uint64_t sequence;
    std::uint32_t index;
    std::uint32_t thread;
  };

  std::size_t index_;
  bool tracing_;
  std::uint64_t sequence_ = 0;
  std::uint32_t thread_ = 0;
  int slot_ = -1;  // its place among the running calls
  std::uint64_t entered_ = 0;
  std::uint64_t returned_ = 0;
  int stack_delta_ = 0;
  // What the notes say, gathered when the call starts.
  overlap overlaps_[4] = {};
  int overlap_count_ = 0;
  bool channel_rounded_ = false;
  bool channel_unnamed_ = false;
  std::int32_t channel_ = 0;
  double channel_real_ = 0.0;  // the channel argument of a double form
  // Where the call line shows the first argument's value, past its type:
  // a text's quoted form, read before the driver may write over it.
  struct {
    std::size_t at = 0, size = 0;
  } first_shown_;
  int host_drift_ = 0;
  std::uintptr_t host_site_ = 0;
  line line_;
};

}  // namespace systemepc::tracer
