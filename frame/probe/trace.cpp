/*
 * Turns the text of a trace into sessions of calls, and writes single values back in the same
 * notation. read_trace loads the file and hands its bytes to parse_trace, which cuts them into
 * lines and walks each with a cursor. A call line goes through read_call and read_value to the
 * reader for its kind of value; other lines are only checked by read_other. A line that does not
 * fit throws a fault, which parse_trace turns into false and a message led by the line number.
 * written_value goes the other way and shares its byte limit with read_text, so notation changes
 * must be made on both sides.
 */
#include "trace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <optional>

namespace systemepc::probe {

namespace {

// The bytes of one text a line shows; the rest is counted (+N).
constexpr std::size_t text_shown = 1024;

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
// All exponent bits set and no fraction: with the sign masked off, equal bits mean infinity and
// larger ones mean NaN.
constexpr std::uint64_t infinity_bits = 0x7FF0000000000000;

// Thrown by the line readers with the fault in words but no position: read_value puts the
// offending piece in front, parse_trace adds the line number and ends the throw there.
struct fault {
  std::string what;
};

// A piece of a line as a fault names it: quoted, cut after 40 bytes, any
// byte outside printable ASCII as \xhh.
std::string quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string s(1, '\'');
  for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      s += text[i];
    } else {
      s += "\\x";
      s += hex[b >> 4];
      s += hex[b & 15];
    }
  }
  if (text.size() > 40) s += "...";
  return s + '\'';
}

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Lower case only, as written_value writes it; an upper-case digit gives -1 and is refused by the
// callers.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// What is left of one line, read from the front.
class cursor {
 public:
  explicit cursor(std::string_view rest) : rest_(rest) {}

  std::string_view rest() const { return rest_; }
  bool at_end() const { return rest_.empty(); }
  // A prefix that does not match leaves the cursor where it was, so callers can try one
  // alternative after another.
  bool take(std::string_view prefix) {
    if (!rest_.starts_with(prefix)) return false;
    rest_.remove_prefix(prefix.size());
    return true;
  }
  // Up to the next blank (or the end), taken.
  std::string_view word() {
    // Without a blank, find gives npos and min turns that into the whole rest. The blank itself
    // stays, for the caller to take or check.
    const std::size_t blank = std::min(rest_.find(' '), rest_.size());
    const std::string_view w = rest_.substr(0, blank);
    rest_.remove_prefix(blank);
    return w;
  }
  // Decimal digits, at least one, taken.
  std::optional<std::uint64_t> number() {
    std::uint64_t n = 0;
    std::size_t i = 0;
    for (; i < rest_.size() && is_digit(rest_[i]); ++i) {
      // Up to this bound n * 10 + 9 still fits in 64 bits, so the step below cannot wrap. The test
      // is slightly strict: the last few values below 2^64 are refused too. Refusal leaves the
      // digits untaken.
      if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
      n = n * 10 + static_cast<std::uint64_t>(rest_[i] - '0');
    }
    if (i == 0) return std::nullopt;
    rest_.remove_prefix(i);
    return n;
  }

 private:
  std::string_view rest_;
};

// The double a decimal of the trace reads as: "nan" any NaN, "inf" and
// "-inf", or a decimal or exponent form.
bool decimal_matches(std::string_view decimal, std::uint64_t bits) {
  // Any NaN has a magnitude above infinity's, whatever its sign or payload; "nan" matches them
  // all, so the bits alone tell which NaN it was.
  const bool nan = (bits & ~sign_bit) > infinity_bits;
  if (decimal == "nan") return nan;
  if (nan) return false;
  if (decimal == "inf") return bits == infinity_bits;
  if (decimal == "-inf") return bits == (infinity_bits | sign_bit);
  const bool negative = decimal.starts_with('-');
  if (negative) decimal.remove_prefix(1);
  // from_chars would itself accept a minus sign, "inf" or "nan"; asking for a digit first refuses
  // "--1" and "-nan".
  if (decimal.empty() || !is_digit(decimal.front())) return false;
  double read = 0.0;
  const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), read,
                                            std::chars_format::general);
  if (error != std::errc() || end != decimal.data() + decimal.size()) return false;
  // Bits are compared rather than doubles, so that zero keeps its sign: "-0.0" reads as 0.0, gets
  // the sign bit back, and matches only the bits of negative zero.
  return (std::bit_cast<std::uint64_t>(read) | (negative ? sign_bit : 0)) == bits;
}

traced_value read_integer(cursor& c) {
  traced_value v;
  v.kind = entry_points::kind::integer;
  const bool negative = c.take("-");
  const std::optional<std::uint64_t> n = c.number();
  // The negative side reaches one further: -2147483648 is taken, 2147483648 is refused.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (!n || *n > limit) throw fault{"is not a 32-bit int"};
  // Negated in 64 bits, since 2147483648 has no positive form in 32 bits.
  v.integer = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*n)
                                                 : static_cast<std::int64_t>(*n));
  return v;
}

traced_value read_real(cursor& c) {
  traced_value v;
  v.kind = entry_points::kind::real;
  const std::string_view rest = c.rest();
  // The search runs over the whole rest of the line, so it may hit a later value's "/0x" when this
  // one has none. The decimal then holds a blank and more, and decimal_matches refuses it. The 19
  // is three characters of "/0x" and 16 digits.
  const std::size_t slash = rest.find("/0x");
  if (slash == std::string_view::npos || slash + 19 > rest.size())
    throw fault{"is not a double: a decimal, then /0x and 16 hex digits"};
  std::uint64_t bits = 0;
  for (std::size_t i = slash + 3; i < slash + 19; ++i) {
    const int d = hex_digit(rest[i]);
    if (d < 0) throw fault{"is not a double: a decimal, then /0x and 16 hex digits"};
    bits = bits << 4 | static_cast<std::uint64_t>(d);
  }
  if (!decimal_matches(rest.substr(0, slash), bits))
    throw fault{"is not a double: its decimal does not read back to its bits"};
  // The value comes from the bits; the decimal served only as a check on them.
  v.real = std::bit_cast<double>(bits);
  c.take(rest.substr(0, slash + 19));
  return v;
}

traced_value read_text(cursor& c) {
  traced_value v;
  v.kind = entry_points::kind::text;
  if (c.take("null")) {
    v.null = true;
    return v;
  }
  if (!c.take("\"")) throw fault{"is not a text: null or a quoted text"};
  std::string_view rest = c.rest();
  std::size_t i = 0;
  // Leaves with i on the closing quote. An escaped quote never ends the loop, because the escape
  // branch below steps over it.
  for (;; ++i) {
    if (i >= rest.size()) throw fault{"is not a text: no closing quote"};
    const char ch = rest[i];
    if (ch == '"') break;
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b > 0x7E) throw fault{"is not a text: a byte outside 0x20-0x7e not escaped"};
    if (ch != '\\') {
      v.text += ch;
      continue;
    }
    if (i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
      v.text += rest[++i];
    } else if (i + 3 < rest.size() && rest[i + 1] == 'x' && hex_digit(rest[i + 2]) >= 0 &&
               hex_digit(rest[i + 3]) >= 0) {
      // For \xe8 this is 14 * 16 + 8 = 232.
      const int byte = hex_digit(rest[i + 2]) * 16 + hex_digit(rest[i + 3]);
      // argument() hands the text on as a C string, which would end at a NUL and lose the rest.
      if (byte == 0) throw fault{"is not a text: it holds a NUL byte"};
      v.text += static_cast<char>(byte);
      i += 3;
    } else {
      throw fault{"is not a text: \\ starts none of \\\", \\\\, \\xhh"};
    }
  }
  c.take(rest.substr(0, i + 1));
  if (c.take("+")) {
    const std::optional<std::uint64_t> n = c.number();
    if (!n || *n == 0) throw fault{"is not a text: + is not followed by a count of bytes"};
    // The size counts decoded bytes, not characters on the line. A text of 1030 bytes is written
    // as its first 1024 and then +6; a count after anything shorter cannot be right.
    if (v.text.size() != text_shown)
      throw fault{"is not a text: bytes left out of one shorter than a line shows"};
    v.cut = *n;
  }
  return v;
}

// One value, which must be followed by a blank or the end.
traced_value read_value(cursor& c) {
  // Kept from before the prefix is taken, both to name the piece in a fault and to cut out the
  // value as written.
  const std::string_view start = c.rest();
  traced_value v;
  try {
    if (c.take("i:")) {
      v = read_integer(c);
    } else if (c.take("d:")) {
      v = read_real(c);
    } else if (c.take("s:")) {
      v = read_text(c);
    } else {
      throw fault{"is not a value: i:, d: or s:"};
    }
    // The readers stop where their notation ends, so i:12x would otherwise pass as 12 and leave
    // the x behind.
    if (!c.at_end() && !c.rest().starts_with(' ')) throw fault{"runs on past its end"};
  } catch (const fault& f) {
    throw fault{quoted(start.substr(0, std::min(start.find(' '), start.size()))) + " " + f.what};
  }
  v.written = std::string(start.substr(0, start.size() - c.rest().size()));
  return v;
}

// " thread=T t=S dt=S" with nine decimals to each time, and nothing after.
bool read_times(cursor& c) {
  auto seconds = [&c] {
    if (!c.number() || !c.take(".")) return false;
    const std::string_view rest = c.rest();
    // Exactly nine decimals: with a tenth digit left over, the next take or at_end fails.
    if (rest.size() < 9 || !std::all_of(rest.begin(), rest.begin() + 9, is_digit)) return false;
    c.take(rest.substr(0, 9));
    return true;
  };
  return c.take(" thread=") && c.number() && c.take(" t=") && seconds() && c.take(" dt=") &&
         seconds() && c.at_end();
}

traced_call read_call(cursor& c) {
  traced_call call;
  const std::string_view start = c.rest();
  const std::optional<std::uint64_t> sequence = c.number();
  if (!sequence || *sequence == 0 || !c.take(" "))
    throw fault{"a call line starts 'call N NAME' with N from 1"};
  call.sequence = *sequence;
  const std::string_view name = c.word();
  call.entry = entry_points::find(name);
  if (call.entry == nullptr) throw fault{quoted(name) + " is not an entry point"};
  const entry_points::entry_point& e = *call.entry;
  const entry_points::parameter_list p = entry_points::parameters(e.signature);
  // " -> " must be tried before the single blank, which it also starts with; the other way round,
  // the arrow would be read as an argument.
  while (!c.take(" -> ")) {
    if (!c.take(" ")) throw fault{"no ' -> ' before the result"};
    call.arguments.push_back(read_value(c));
  }
  // The 4 is the length of the " -> " just taken. parse_trace has already taken "call " from the
  // line, so it is put back in front.
  call.written = "call " + std::string(start.substr(0, start.size() - c.rest().size() - 4));
  // The count must be checked first: the loop below indexes p.kinds by argument.
  if (static_cast<int>(call.arguments.size()) != p.count) {
    throw fault{std::string(e.name) + " takes " + std::to_string(p.count) +
                (p.count == 1 ? " argument" : " arguments") + ", the line has " +
                std::to_string(call.arguments.size())};
  }
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    const traced_value& a = call.arguments[i];
    if (a.kind != p.kinds[i]) {
      throw fault{"argument " + std::to_string(i + 1) + " of " + std::string(e.name) + " is " +
                  kind_name(p.kinds[i]) + ", the line has " + kind_name(a.kind)};
    }
    // Only arguments are refused for this; a result cut short is kept, with its count in cut.
    if (a.cut > 0) {
      throw fault{"argument " + std::to_string(i + 1) + " of " + std::string(e.name) +
                  " is cut short (" + std::to_string(a.cut) +
                  " bytes not in the trace): the call cannot be replayed"};
    }
  }
  call.result = read_value(c);
  const entry_points::kind answers = entry_points::result_kind(e.signature);
  if (call.result.kind != answers) {
    throw fault{std::string(e.name) + " answers " + kind_name(answers) + ", the line has " +
                kind_name(call.result.kind)};
  }
  if (!read_times(c)) throw fault{"no ' thread=T t=S dt=S' after the result"};
  return call;
}

// The lines other than calls: their kind, and what a replay relies on.
void read_other(std::string_view kind, cursor& c) {
  if (kind == "load") {
    if (!c.take(" format=")) throw fault{"a load line starts 'load format=N'"};
    const std::optional<std::uint64_t> format = c.number();
    if (!format || (!c.at_end() && !c.rest().starts_with(' ')))
      throw fault{"a load line starts 'load format=N'"};
    // Whatever follows the format number after a blank is not looked at.
    if (*format != trace_format) {
      throw fault{"trace format " + std::to_string(*format) + ": this probe reads format " +
                  std::to_string(trace_format)};
    }
  } else if (kind == "note") {
    if (!c.take(" ") || !c.number() || !c.take(" "))
      throw fault{"a note line starts 'note N KIND'"};
    const std::string_view what = c.word();
    if (what != "overlap" && what != "channel" && what != "stack" && what != "driver")
      throw fault{quoted(what) + " is not a kind of note (overlap, channel, stack, driver)"};
  } else if (kind == "unload") {
    if (!c.take(" calls=") || !c.number()) throw fault{"an unload line starts 'unload calls=N'"};
  } else if (kind == "ready" || kind == "error") {
    if (!c.take(" ")) throw fault{"an empty " + std::string(kind) + " line"};
  } else {
    throw fault{quoted(kind) + " does not start a line of a trace (load, ready, error, call, " +
                "note, unload)"};
  }
}

}  // namespace

// The pointer returned for a text is good only while this traced_value lives, stays in place and
// keeps its text unchanged.
host::value traced_value::argument() const {
  switch (kind) {
    case entry_points::kind::integer:
      return integer;
    case entry_points::kind::real:
      return real;
    case entry_points::kind::text:
      break;
  }
  return null ? nullptr : text.c_str();
}

bool parse_trace(std::string_view text, trace& out, std::string& error) {
  // Sessions from an earlier parse are dropped; after a failure, out holds what was read before
  // the faulty line.
  out.sessions.clear();
  std::size_t number = 0;
  try {
    while (!text.empty()) {
      const std::size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      // The min covers a last line without a newline, where end + 1 would pass the end. A final
      // newline starts no further line, but an empty line in between is a fault, as its kind is
      // empty.
      text.remove_prefix(std::min(end + 1, text.size()));
      ++number;
      if (line.ends_with('\r')) line.remove_suffix(1);  // a trace saved by a Windows editor
      cursor c(line);
      const std::string_view kind = c.word();
      if (kind != "call") {
        read_other(kind, c);
        // The session is added before the check for emptiness, so a load line may come first and
        // any other line may not.
        if (kind == "load") out.sessions.push_back({number, {}});
        if (out.sessions.empty()) throw fault{"a line before the tracer's load line"};
        continue;
      }
      if (out.sessions.empty()) throw fault{"a call before the tracer's load line"};
      if (!c.take(" ")) throw fault{"a call line starts 'call N NAME'"};
      traced_call call = read_call(c);
      call.line = number;
      std::vector<traced_call>& calls = out.sessions.back().calls;
      // Calls come in the order they returned: kept in that of their numbers.
      const auto at = std::lower_bound(
          calls.begin(), calls.end(), call.sequence,
          [](const traced_call& a, std::uint64_t sequence) { return a.sequence < sequence; });
      // lower_bound gives the first call whose number is not smaller: an equal one is a duplicate,
      // otherwise it is the place to insert. With 1 and 3 held, 2 goes in before 3. Numbers need
      // to be unique only within a session.
      if (at != calls.end() && at->sequence == call.sequence) {
        throw fault{"call " + std::to_string(call.sequence) + " is on line " +
                    std::to_string(at->line) + " already"};
      }
      calls.insert(at, std::move(call));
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

namespace {

// The shortest decimal that reads back to value, as the tracer writes it:
// fixed notation with at least one decimal while the first digit's place is
// from -4 to 15, else exponent notation with at least two exponent digits;
// "nan" for every NaN.
std::string shortest(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // The sign is written from its bit and the rest works on the magnitude, so that negative zero
  // comes out as -0.0.
  const std::uint64_t magnitude = bits & ~sign_bit;
  if (magnitude > infinity_bits) return "nan";
  std::string out = (bits & sign_bit) != 0 ? "-" : "";
  if (magnitude == infinity_bits) return out + "inf";
  if (magnitude == 0) return out + "0.0";
  std::array<char, 40> text{};
  const auto [end, error] =
      std::to_chars(text.data(), text.data() + text.size(), std::bit_cast<double>(magnitude),
                    std::chars_format::scientific);
  if (error != std::errc()) return out + "?";
  const std::string_view scientific(text.data(), static_cast<std::size_t>(end - text.data()));
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int place = 0;
  // from_chars takes a minus sign but no plus, so a plus is skipped along with the e: "e+02" is
  // read from "02", "e-05" from "-05".
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), place);
  const int count = static_cast<int>(digits.size());
  // place is the power of ten of the first digit: 0 for 1.5, 2 for 777, -3 for 0.001.
  if (place >= -4 && place < 16) {
    if (place < 0) {
      out += "0.";
      // For 0.001, place -3 gives two zeros before the digit 1.
      out.append(static_cast<std::size_t>(-place - 1), '0');
      out += digits;
    } else {
      // Places beyond the digits are filled with zeros: 1e15 has one digit and place 15, so
      // fifteen zeros follow it.
      for (int i = 0; i <= place; ++i) out += i < count ? digits[static_cast<std::size_t>(i)] : '0';
      out += '.';
      // 777 has three digits and place 2, so nothing is left and it ends in .0; 1234.5 has five
      // digits and place 3, so the 5 follows the point.
      if (count <= place + 1) {
        out += '0';
      } else {
        out.append(digits, static_cast<std::size_t>(place + 1));
      }
    }
    return out;
  }
  out += digits[0];
  if (count > 1) {
    out += '.';
    out.append(digits, 1);
  }
  const int shown = place < 0 ? -place : place;
  out += place < 0 ? "e-" : "e+";
  // Pads to two exponent digits: 1.5e-7 becomes 1.5e-07, while 1e+100 stays as it is.
  if (shown < 10) out += '0';
  return out + std::to_string(shown);
}

}  // namespace

std::string written_value(const host::copied_result& result) {
  static constexpr char hex[] = "0123456789abcdef";
  if (const auto* i = std::get_if<int>(&result.raw)) return std::string("i:") + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&result.raw)) {
    std::string s = "d:";
    s += shortest(*d);
    s += "/0x";
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(*d);
    // From the top four bits down, which gives all 16 digits with leading zeros, as read_real
    // requires.
    for (int shift = 60; shift >= 0; shift -= 4) s += hex[(bits >> shift) & 15];
    return s;
  }
  if (!result.text) return "s:null";
  std::string s = "s:\"";
  const std::string& t = *result.text;
  // The limit counts bytes of the text, not characters written: an escaped byte takes up to four
  // characters but counts once, just as read_text counts it.
  for (std::size_t i = 0; i < t.size() && i < text_shown; ++i) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b == '"' || b == '\\') {
      s += '\\';
      s += t[i];
    } else if (b >= 0x20 && b <= 0x7E) {
      s += t[i];
    } else {
      s += "\\x";
      s += hex[b >> 4];
      s += hex[b & 15];
    }
  }
  s += '"';
  if (t.size() > text_shown) {
    s += '+';
    s += std::to_string(t.size() - text_shown);
  }
  return s;
}

}  // namespace systemepc::probe
