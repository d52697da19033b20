// A trace the tracer wrote, read back for a replay: its sessions (from each
// load line on) and their calls, each with the entry point, the arguments
// and the result as the line gives them, in the trace's notation
// (trace/notation.h; the format: docs/reference/trace-format.md). Only the
// call lines are read in full; the others are checked for their kind (load,
// ready, error, note, unload) and what a replay needs of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_points/table.h"
#include "host/value.h"
#include "trace/notation.h"

namespace systemepc::probe {

namespace trace_notation = systemepc::trace;

// The format of the traces this reader knows (load format=1).
inline constexpr int trace_format = trace_notation::format_version;

// A value as a line writes it: the value (for a text, only its kind: its
// pointer is left null, the bytes are in text), the bytes shown of a text
// (none for s:null), and what the line leaves out.
struct traced_value {
  trace_notation::value value;
  std::optional<std::string> text;  // the bytes shown of a text; none for s:null
  std::uint64_t cut = 0;            // bytes of the text beyond those shown
  std::string written;              // the value as the line writes it

  // The value for a call: a text points into this value.
  host::value argument() const;
};

struct traced_call {
  std::size_t line = 0;  // in the file, from 1
  std::uint64_t sequence = 0;
  const entry_points::entry_point* entry = nullptr;
  std::vector<traced_value> arguments;
  traced_value result;
  std::string written;  // the call as the line writes it: "call 3 ea i:1"
};

struct trace_session {
  std::size_t line = 0;            // of its load line
  std::vector<traced_call> calls;  // by their sequence numbers
};

struct trace {
  std::vector<trace_session> sessions;
  // "LINE: the trace ends inside this line (fault)" for a broken last line
  // without its newline: left out, the lines before it kept. Empty when
  // none.
  std::string cut;
};

// The trace in text; false, and "LINE: fault" in error, for a line that is
// not one the tracer writes (or a call that cannot be replayed: a text
// argument cut short). NUL bytes after the last line end the trace; a broken
// last line without its newline is left out and named in out.cut.
bool parse_trace(std::string_view text, trace& out, std::string& error);
// The trace in the file; false, and "FILE:LINE: fault" (or why the file
// cannot be read) in error.
bool read_trace(const std::string& path, trace& out, std::string& error);

// A value in the trace's notation, as the tracer writes it: the text of a
// copied result with at most the bytes a line shows.
std::string written_value(const host::copied_result& result);

}  // namespace systemepc::probe
