// A trace the tracer wrote, read back for a replay: its sessions (from each
// load line on) and their calls, each with the entry point, the arguments
// and the result as the line gives them. The values in the trace's
// notation:
//   i:-777                      an int
//   d:0.1/0x3fb999999999999a    a double: its shortest decimal, then its 64
//                               bits, which are the value (the decimal must
//                               read back to them)
//   s:"r\xe9sultat 1"  s:null   a text: bytes 0x20-0x7e as they are but \"
//                               and \\, any other byte \xhh; +N after the
//                               quote for N bytes beyond those shown
// Only the call lines are read in full; the others are checked for their
// kind (load, ready, error, note, unload) and what a replay needs of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry_points/table.h"
#include "host/value.h"

namespace systemepc::probe {

// The format of the traces this reader knows (load format=1).
inline constexpr int trace_format = 1;

struct traced_value {
  entry_points::kind kind = entry_points::kind::integer;
  std::int32_t integer = 0;
  double real = 0.0;
  bool null = false;      // s:null
  std::string text;       // the bytes shown of a text
  std::uint64_t cut = 0;  // bytes of the text beyond those shown
  std::string written;    // the value as the line writes it

  // The value for a call: texts point into this value.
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
};

// The trace in text; false, and "LINE: fault" in error, for a line that is
// not one the tracer writes (or a call that cannot be replayed: a text
// argument cut short).
bool parse_trace(std::string_view text, trace& out, std::string& error);
// The trace in the file; false, and "FILE:LINE: fault" (or why the file
// cannot be read) in error.
bool read_trace(const std::string& path, trace& out, std::string& error);

// A value in the trace's notation, as the tracer writes it: the text of a
// copied result with at most the bytes a line shows.
std::string written_value(const host::copied_result& result);

}  // namespace systemepc::probe
