// The trace reader on any bytes: it never reads past the trace, and what it
// accepts it accepts whole (every call with its values). With the same bytes
// as values, the notation's writer and reader agree: a text of the input's
// bytes (up to its first NUL) reads back as its first bytes and the count of
// the rest, a double of its first eight bytes as the same bits, an int of
// its first four as the same int.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "trace.h"
#include "trace/notation.h"

namespace {

namespace notation = systemepc::trace;

void check(bool ok) {
  if (!ok) std::abort();
}

void round_trip(const notation::value& written, std::size_t text_length) {
  notation::line l;
  l.add_value(written);
  notation::reader r(l.view());
  notation::value read;
  notation::shown_text shown;
  check(notation::read_value(r, read, shown) == notation::fault::none && r.at_end());
  check(read.kind == written.kind);
  switch (written.kind) {
    case systemepc::entry_points::kind::integer:
      check(read.integer == written.integer);
      break;
    case systemepc::entry_points::kind::real:
      check(std::memcmp(&read.real, &written.real, sizeof read.real) == 0);
      break;
    case systemepc::entry_points::kind::text:
      check(shown.size + shown.cut == text_length);
      check(std::memcmp(shown.bytes, written.text, shown.size) == 0);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  systemepc::probe::trace t;
  std::string error;
  if (systemepc::probe::parse_trace(bytes, t, error)) {
    for (const systemepc::probe::trace_session& s : t.sessions) {
      for (const systemepc::probe::traced_call& c : s.calls) {
        check(c.entry != nullptr && !c.written.empty() && !c.result.written.empty());
      }
    }
  } else {
    check(!error.empty());
  }

  const std::size_t length = bytes.find('\0') == std::string_view::npos ? size : bytes.find('\0');
  const auto text = std::make_unique<char[]>(length + 1);
  std::memcpy(text.get(), data, length);
  text[length] = '\0';
  round_trip(notation::value::of(text.get()), length);
  if (size >= 8) {
    double real;
    std::memcpy(&real, data, sizeof real);
    round_trip(notation::value::of(real), 0);
  }
  if (size >= 4) {
    std::int32_t integer;
    std::memcpy(&integer, data, sizeof integer);
    round_trip(notation::value::of(static_cast<int>(integer)), 0);
  }
  return 0;
}
