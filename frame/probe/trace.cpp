#include "trace.h"

#include <algorithm>
#include <cstdio>

#include "host/quoted.h"

namespace systemepc::probe {

namespace {

using trace_notation::reader;

// Thrown by the line readers with the fault in words but no position: read_value puts the
// offending piece in front, parse_trace adds the line number and ends the throw there.
struct fault {
  std::string what;
};

// A piece of a line as a fault names it: cut after 40 bytes.
std::string quoted(std::string_view text) { return host::quoted(text, 40); }

const char* kind_name(entry_points::kind k) {
  switch (k) {
    case entry_points::kind::integer:
      return "an int";
    case entry_points::kind::real:
      return "a double";
    case entry_points::kind::text:
      return "a text";
  }
  return "?";
}

// One value, which must be followed by a blank or the end.
traced_value read_value(reader& c) {
  const std::string_view start = c.rest();
  traced_value v;
  trace_notation::value read;
  trace_notation::shown_text shown;
  if (const trace_notation::fault f = trace_notation::read_value(c, read, shown);
      f != trace_notation::fault::none) {
    throw fault{quoted(start.substr(0, std::min(start.find(' '), start.size()))) + " " +
                trace_notation::text_of(f)};
  }
  v.value = read;
  v.value.text = nullptr;  // it points into shown, which goes now
  if (read.kind == entry_points::kind::text && read.text != nullptr) {
    v.text.emplace(shown.bytes, shown.size);
    v.cut = shown.cut;
  }
  v.written = std::string(start.substr(0, start.size() - c.rest().size()));
  return v;
}

traced_call read_call(reader& c) {
  traced_call call;
  const std::string_view start = c.rest();
  std::uint64_t sequence = 0;
  if (!c.number(sequence) || sequence == 0 || !c.take(" "))
    throw fault{"a call line starts 'call N NAME' with N from 1"};
  call.sequence = sequence;
  const std::string_view name = c.word();
  call.entry = entry_points::find(name);
  if (call.entry == nullptr) throw fault{quoted(name) + " is not an entry point"};
  const entry_points::entry_point& e = *call.entry;
  const entry_points::parameter_list p = entry_points::parameters(e.signature);
  while (!c.take(" -> ")) {
    if (!c.take(" ")) throw fault{"no ' -> ' before the result"};
    call.arguments.push_back(read_value(c));
  }
  call.written = "call " + std::string(start.substr(0, start.size() - c.rest().size() - 4));
  if (static_cast<int>(call.arguments.size()) != p.count) {
    throw fault{std::string(e.name) + " takes " + std::to_string(p.count) +
                (p.count == 1 ? " argument" : " arguments") + ", the line has " +
                std::to_string(call.arguments.size())};
  }
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    const traced_value& a = call.arguments[i];
    if (a.value.kind != p.kinds[i]) {
      throw fault{"argument " + std::to_string(i + 1) + " of " + std::string(e.name) + " is " +
                  kind_name(p.kinds[i]) + ", the line has " + kind_name(a.value.kind)};
    }
    if (a.cut > 0) {
      throw fault{"argument " + std::to_string(i + 1) + " of " + std::string(e.name) +
                  " is cut short (" + std::to_string(a.cut) + (a.cut == 1 ? " byte" : " bytes") +
                  " not in the trace): the call cannot be replayed"};
    }
  }
  call.result = read_value(c);
  const entry_points::kind answers = entry_points::result_kind(e.signature);
  if (call.result.value.kind != answers) {
    throw fault{std::string(e.name) + " answers " + kind_name(answers) + ", the line has " +
                kind_name(call.result.value.kind)};
  }
  if (!c.times()) throw fault{"no ' thread=T t=S dt=S' after the result"};
  return call;
}

// The lines other than calls: their kind, and what a replay relies on.
void read_other(trace_notation::line_kind kind, reader& c) {
  using trace_notation::line_kind;
  std::uint64_t n = 0;
  switch (kind) {
    case line_kind::load:
      if (!c.take(" format=") || !c.number(n) || (!c.at_end() && !c.rest().starts_with(' ')))
        throw fault{"a load line starts 'load format=N'"};
      if (n != trace_format) {
        throw fault{"trace format " + std::to_string(n) + ": this probe reads format " +
                    std::to_string(trace_format)};
      }
      break;
    case line_kind::note: {
      if (!c.take(" ") || !c.number(n) || !c.take(" "))
        throw fault{"a note line starts 'note N KIND'"};
      const std::string_view what = c.word();
      trace_notation::note_kind note;
      if (!trace_notation::kind_named(what, note))
        throw fault{quoted(what) + " is not a kind of note (overlap, channel, stack, driver)"};
      break;
    }
    case line_kind::unload:
      if (!c.take(" calls=") || !c.number(n)) throw fault{"an unload line starts 'unload calls=N'"};
      break;
    case line_kind::ready:
    case line_kind::error:
      if (!c.take(" "))
        throw fault{"an empty " + std::string(trace_notation::name_of(kind)) + " line"};
      break;
    case line_kind::call:
      break;
  }
}

// One line, into the trace.
void read_line(std::string_view line, std::size_t number, trace& out) {
  if (line.ends_with('\r')) line.remove_suffix(1);  // a trace saved by a Windows editor
  reader c(line);
  const std::string_view word = c.word();
  trace_notation::line_kind kind;
  if (!trace_notation::kind_named(word, kind)) {
    throw fault{quoted(word) + " does not start a line of a trace (load, ready, error, call, " +
                "note, unload)"};
  }
  if (kind != trace_notation::line_kind::call) {
    read_other(kind, c);
    if (kind == trace_notation::line_kind::load) out.sessions.push_back({number, {}});
    if (out.sessions.empty()) throw fault{"a line before the tracer's load line"};
    return;
  }
  if (out.sessions.empty()) throw fault{"a call before the tracer's load line"};
  if (!c.take(" ")) throw fault{"a call line starts 'call N NAME'"};
  traced_call call = read_call(c);
  call.line = number;
  out.sessions.back().calls.push_back(std::move(call));
}

// Calls come in the order they returned: each session's are put in the
// order of their numbers, and a number twice is a fault of the later line.
void order_calls(trace& out) {
  const traced_call* again = nullptr;
  const traced_call* first = nullptr;
  for (trace_session& s : out.sessions) {
    std::stable_sort(
        s.calls.begin(), s.calls.end(),
        [](const traced_call& a, const traced_call& b) { return a.sequence < b.sequence; });
    for (std::size_t i = 1; i < s.calls.size(); ++i) {
      const traced_call& a = s.calls[i - 1];
      const traced_call& b = s.calls[i];
      if (a.sequence != b.sequence || (again != nullptr && again->line < b.line)) continue;
      again = &b;
      first = &a;
    }
  }
  if (again == nullptr) return;
  throw fault{std::to_string(again->line) + ": call " + std::to_string(again->sequence) +
              " is on line " + std::to_string(first->line) + " already"};
}

}  // namespace

host::value traced_value::argument() const {
  trace_notation::value v = value;
  if (text) v.text = text->c_str();
  return host::from_trace(v);
}

bool parse_trace(std::string_view text, trace& out, std::string& error) {
  out.sessions.clear();
  out.cut.clear();
  // A tracer that stopped short may leave its file padded with NUL bytes
  // past its last line: they end the trace. NUL bytes anywhere else are a
  // fault of their line.
  while (text.ends_with('\0')) text.remove_suffix(1);
  std::size_t number = 0;
  try {
    while (!text.empty()) {
      const std::size_t end = std::min(text.find('\n'), text.size());
      const std::string_view line = text.substr(0, end);
      const bool whole = end < text.size();
      text.remove_prefix(std::min(end + 1, text.size()));
      ++number;
      try {
        read_line(line, number, out);
      } catch (const fault& f) {
        // The tracer ends every line with its newline: a broken last line
        // without one was cut where the tracer stopped writing (a full
        // disk, a host killed), and is left out; the lines before it
        // stand. (A call's line cut anywhere is broken: it ends in the
        // nine decimals of dt=.)
        if (whole || out.sessions.empty()) throw;
        out.cut = std::to_string(number) + ": the trace ends inside this line (" + f.what + ")";
      }
    }
    try {
      order_calls(out);
    } catch (const fault& f) {
      error = f.what;
      return false;
    }
  } catch (const fault& f) {
    error = std::to_string(number) + ": " + f.what;
    return false;
  }
  if (out.sessions.empty()) {
    error = std::to_string(std::max<std::size_t>(number, 1)) + ": no load line: not a trace";
    return false;
  }
  return true;
}

bool read_trace(const std::string& path, trace& out, std::string& error) {
  // The C library's streams: those of the C++ library would reach for
  // functions newer than the oldest C library the probe runs with.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  bool read = file != nullptr;
  if (read) {
    char block[65536];
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart, and
    // must be asked before fclose.
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    read = std::ferror(file) == 0;
    std::fclose(file);
  }
  if (!read) {
    error = "cannot read the trace '" + path + "'";
    return false;
  }
  if (parse_trace(text, out, error)) return true;
  // parse_trace's message starts with the line number, which makes this FILE:LINE: fault.
  error = path + ":" + error;
  return false;
}

std::string written_value(const host::copied_result& result) {
  trace_notation::line l;
  l.add_value(host::to_trace(result.text ? host::value{result.text->c_str()} : result.raw));
  return std::string(l.view());
}

}  // namespace systemepc::probe
