#include "trace/notation.h"

#include <bit>
#include <cstring>
#include <iterator>

#include "fast_float/fast_float.h"
#include "textnum/digits.h"
#include "textnum/shortest.h"
#include "textnum/shown_byte.h"

namespace systemepc::trace {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";
constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t infinity_bits = 0x7FF0000000000000;

constexpr std::string_view line_names[] = {"load", "ready", "error", "call", "note", "unload"};
constexpr std::string_view note_names[] = {"overlap", "channel", "stack", "driver"};

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool printable(unsigned char c) noexcept { return c >= 0x20 && c <= 0x7E; }

// The characters a byte of a text takes between the quotes.
std::size_t form_of(unsigned char c) noexcept { return textnum::show_byte(c).size; }

}  // namespace

std::string_view name_of(line_kind k) noexcept { return line_names[static_cast<int>(k)]; }
std::string_view name_of(note_kind k) noexcept { return note_names[static_cast<int>(k)]; }

// What does not fit is left out, but for the newline: the last byte is kept
// for it, so that no line ever runs into the next one.
void line::add_cut(std::string_view text) noexcept {
  const bool ends_line = text.ends_with('\n');
  if (ends_line) text.remove_suffix(1);
  const std::size_t n = text.size() < room() ? text.size() : room();
  std::memcpy(text_ + size_, text.data(), n);
  size_ += n;
  if (ends_line) end_line();
}

namespace {

// The longest that textnum::write_digits and put_seconds write.
constexpr std::size_t unsigned_max = 20;
constexpr std::size_t seconds_max = unsigned_max - 9 + 1 + 9;

// Nanoseconds as seconds, a point and nine decimals; returns the end.
char* put_seconds(std::uint64_t nanoseconds, char* out) noexcept {
  const std::uint64_t seconds = nanoseconds / 1000000000;
  auto rest = static_cast<std::uint32_t>(nanoseconds - seconds * 1000000000);
  out = textnum::write_digits(seconds, out);
  *out++ = '.';
  *out++ = static_cast<char>('0' + rest / 100000000);
  textnum::write_eight(rest % 100000000, out);
  return out + 8;
}

// "00" to "ff": a byte a step.
struct hex_pairs {
  char text[512];
};
constexpr hex_pairs make_hex_pairs() noexcept {
  hex_pairs p{};
  for (int i = 0; i < 256; ++i) {
    p.text[2 * i] = hex_digits[i >> 4];
    p.text[2 * i + 1] = hex_digits[i & 15];
  }
  return p;
}
constexpr hex_pairs hex = make_hex_pairs();

// The 64 bits as 16 hex digits, first to last.
void put_hex(std::uint64_t bits, char* out) noexcept {
  for (int i = 0; i < 8; ++i) {
    const auto byte = static_cast<unsigned>(bits >> (56 - 8 * i)) & 0xFF;
    std::memcpy(out + 2 * i, hex.text + 2 * byte, 2);
  }
}

}  // namespace

void line::add_unsigned(std::uint64_t value) noexcept {
  if (room() >= unsigned_max) {
    size_ = static_cast<std::size_t>(textnum::write_digits(value, text_ + size_) - text_);
    return;
  }
  char digits[unsigned_max];
  add(std::string_view(digits,
                       static_cast<std::size_t>(textnum::write_digits(value, digits) - digits)));
}

void line::add_decimal(std::int64_t value) noexcept {
  if (value < 0) {
    add('-');
    add_unsigned(~static_cast<std::uint64_t>(value) + 1);
  } else {
    add_unsigned(static_cast<std::uint64_t>(value));
  }
}

void line::add_seconds(std::uint64_t nanoseconds) noexcept {
  if (room() >= seconds_max) {
    size_ = static_cast<std::size_t>(put_seconds(nanoseconds, text_ + size_) - text_);
    return;
  }
  char digits[seconds_max];
  add(std::string_view(digits,
                       static_cast<std::size_t>(put_seconds(nanoseconds, digits) - digits)));
}

void line::add_shortest(double value) noexcept {
  char text[textnum::shortest_text_max + 1];
  add(std::string_view(text, textnum::write_shortest(value, text)));
}

void line::add_quoted(const char* text) noexcept {
  if (text == nullptr) {
    add("null");
    return;
  }
  // Written in place when the longest form fits, else through add(), which
  // leaves out what does not.
  std::size_t i = 0, form = 0;
  auto c = static_cast<unsigned char>(text[0]);
  if (room() >= value_form_max) {
    char* out = text_ + size_;
    *out++ = '"';
    for (; c != 0 && i != text_shown; c = static_cast<unsigned char>(text[++i])) {
      if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\') {
        // The commonest byte, shown as it is.
        if (form + 1 > text_form_max) break;
        ++form;
        *out++ = static_cast<char>(c);
        continue;
      }
      const textnum::shown_byte shown = textnum::show_byte(c);
      if (form + shown.size > text_form_max) break;
      form += shown.size;
      // All four bytes: those past the form lie within the room and are
      // written over next.
      std::memcpy(out, shown.text, sizeof shown.text);
      out += shown.size;
    }
    *out++ = '"';
    size_ = static_cast<std::size_t>(out - text_);
  } else {
    add('"');
    for (; c != 0; c = static_cast<unsigned char>(text[++i])) {
      const textnum::shown_byte shown = textnum::show_byte(c);
      if (i == text_shown || form + shown.size > text_form_max) break;
      form += shown.size;
      for (std::uint8_t k = 0; k < shown.size; ++k) add(shown.text[k]);
    }
    add('"');
  }
  if (c != 0) {
    // c, already read, is the first byte left out.
    std::uint64_t left = 1;
    while (text[i + left] != 0) ++left;
    add('+');
    add_unsigned(left);
  }
}

void line::add_integer_value(std::int32_t value) noexcept {
  add("i:");
  add_decimal(value);
}

void line::add_real_value(double value) noexcept {
  // "d:", the decimal, "/0x" and 16 digits: in place when they fit.
  constexpr std::size_t longest = 2 + textnum::shortest_text_max + 3 + 16;
  char written[longest + 1];
  const bool fits = room() >= longest + 1;
  char* const start = fits ? text_ + size_ : written;
  char* out = start;
  *out++ = 'd';
  *out++ = ':';
  out += textnum::write_shortest(value, out);
  *out++ = '/';
  *out++ = '0';
  *out++ = 'x';
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  put_hex(bits, out);
  out += 16;
  if (fits) {
    size_ += static_cast<std::size_t>(out - start);
  } else {
    add(std::string_view(written, static_cast<std::size_t>(out - written)));
  }
}

void line::add_text_value(const char* text) noexcept {
  add("s:");
  add_quoted(text);
}

void line::add_value(const value& v) noexcept {
  switch (v.kind) {
    case entry_points::kind::integer:
      add_integer_value(v.integer);
      break;
    case entry_points::kind::real:
      add_real_value(v.real);
      break;
    case entry_points::kind::text:
      add_text_value(v.text);
      break;
  }
}

void line::start_load() noexcept {
  add(name_of(line_kind::load));
  add(" format=");
  add_unsigned(format_version);
}

void line::start_call(std::uint64_t sequence, std::string_view entry) noexcept {
  add(name_of(line_kind::call));
  add(' ');
  add_unsigned(sequence);
  add(' ');
  add(entry);
}

void line::start_note(std::uint64_t sequence, note_kind kind) noexcept {
  add(name_of(line_kind::note));
  add(' ');
  add_unsigned(sequence);
  add(' ');
  add(name_of(kind));
  add(' ');
}

void line::start_unload(std::uint64_t calls) noexcept {
  add(name_of(line_kind::unload));
  add(" calls=");
  add_unsigned(calls);
}

void line::add_times(std::uint32_t thread, std::uint64_t since_load,
                     std::uint64_t duration) noexcept {
  constexpr std::string_view thread_is = " thread=", t_is = " t=", dt_is = " dt=";
  constexpr std::size_t longest =
      thread_is.size() + 10 + t_is.size() + seconds_max + dt_is.size() + seconds_max;
  if (room() < longest) {
    add(thread_is);
    add_unsigned(thread);
    add(t_is);
    add_seconds(since_load);
    add(dt_is);
    add_seconds(duration);
    return;
  }
  // In place, the common case.
  char* out = text_ + size_;
  auto put = [&out](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  put(thread_is);
  out = textnum::write_digits(thread, out);
  put(t_is);
  out = put_seconds(since_load, out);
  put(dt_is);
  out = put_seconds(duration, out);
  size_ = static_cast<std::size_t>(out - text_);
}

const char* text_of(fault f) noexcept {
  switch (f) {
    case fault::none:
      return "";
    case fault::not_a_value:
      return "is not a value: i:, d: or s:";
    case fault::not_an_int:
      return "is not a 32-bit int";
    case fault::not_a_double:
      return "is not a double: a decimal, then /0x and 16 hex digits";
    case fault::decimal_not_the_bits:
      return "is not a double: its decimal does not read back to its bits";
    case fault::not_a_text:
      return "is not a text: null or a quoted text";
    case fault::no_closing_quote:
      return "is not a text: no closing quote";
    case fault::byte_not_escaped:
      return "is not a text: a byte outside 0x20-0x7e not escaped";
    case fault::bad_escape:
      return "is not a text: \\ starts none of \\\", \\\\, \\xhh";
    case fault::nul_byte:
      return "is not a text: it holds a NUL byte";
    case fault::no_count:
      return "is not a text: + is not followed by a count of bytes";
    case fault::cut_too_soon:
      return "is not a text: bytes left out of one shorter than a line shows";
    case fault::shown_too_long:
      return "is not a text: more of it shown than a line shows";
    case fault::runs_on:
      return "runs on past its end";
  }
  return "?";
}

bool reader::take(std::string_view prefix) noexcept {
  if (!rest_.starts_with(prefix)) return false;
  rest_.remove_prefix(prefix.size());
  return true;
}

std::string_view reader::word() noexcept {
  const std::size_t blank = rest_.find(' ');
  const std::size_t end = blank < rest_.size() ? blank : rest_.size();
  const std::string_view w = rest_.substr(0, end);
  rest_.remove_prefix(end);
  return w;
}

bool reader::number(std::uint64_t& n) noexcept {
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < rest_.size() && is_digit(rest_[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(rest_[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (i == 0) return false;
  rest_.remove_prefix(i);
  n = value;
  return true;
}

bool reader::times() noexcept {
  std::uint64_t n = 0;
  auto seconds = [this, &n] {
    if (!number(n) || !take(".")) return false;
    if (rest_.size() < 9) return false;
    for (std::size_t i = 0; i < 9; ++i) {
      if (!is_digit(rest_[i])) return false;
    }
    rest_.remove_prefix(9);
    return true;
  };
  return take(" thread=") && number(n) && take(" t=") && seconds() && take(" dt=") && seconds() &&
         at_end();
}

namespace {

// Whether a double's decimal reads as its bits: "nan" any NaN, "inf" and
// "-inf", or a decimal or exponent form read to the nearest double.
bool decimal_matches(std::string_view decimal, std::uint64_t bits) noexcept {
  const bool nan = (bits & ~sign_bit) > infinity_bits;
  if (decimal == "nan") return nan;
  if (nan) return false;
  if (decimal == "inf") return bits == infinity_bits;
  if (decimal == "-inf") return bits == (infinity_bits | sign_bit);
  const bool negative = decimal.starts_with('-');
  if (negative) decimal.remove_prefix(1);
  if (decimal.empty() || !is_digit(decimal.front())) return false;
  double read = 0.0;
  const auto [end, error] = fast_float::from_chars(decimal.data(), decimal.data() + decimal.size(),
                                                   read, fast_float::chars_format::general);
  if (error != std::errc() || end != decimal.data() + decimal.size()) return false;
  return (std::bit_cast<std::uint64_t>(read) | (negative ? sign_bit : 0)) == bits;
}

fault read_integer(reader& r, value& v) noexcept {
  const bool negative = r.take("-");
  std::uint64_t n = 0;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (!r.number(n) || n > limit) return fault::not_an_int;
  v = value::of(
      static_cast<int>(negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n)));
  return fault::none;
}

fault read_real(reader& r, value& v) noexcept {
  // A double holds no blank: it is read within its word alone.
  const std::string_view rest = r.rest();
  const std::string_view word = rest.substr(0, rest.find(' '));
  const std::size_t slash = word.find("/0x");
  if (slash == std::string_view::npos || slash + 19 > word.size()) return fault::not_a_double;
  std::uint64_t bits = 0;
  for (std::size_t i = slash + 3; i < slash + 19; ++i) {
    const int d = hex_digit(word[i]);
    if (d < 0) return fault::not_a_double;
    bits = bits << 4 | static_cast<std::uint64_t>(d);
  }
  if (!decimal_matches(word.substr(0, slash), bits)) return fault::decimal_not_the_bits;
  v = value::of(std::bit_cast<double>(bits));
  r.take(word.substr(0, slash + 19));
  return fault::none;
}

fault read_text(reader& r, value& v, shown_text& out) noexcept {
  v = value::of(static_cast<const char*>(nullptr));
  out.size = 0;
  out.cut = 0;
  out.bytes[0] = '\0';
  if (r.take("null")) return fault::none;
  if (!r.take("\"")) return fault::not_a_text;
  const std::string_view rest = r.rest();
  std::size_t i = 0, form = 0;
  for (;; ++i) {
    if (i >= rest.size()) return fault::no_closing_quote;
    const char ch = rest[i];
    if (ch == '"') break;
    if (!printable(static_cast<unsigned char>(ch))) return fault::byte_not_escaped;
    char byte = ch;
    if (ch == '\\') {
      if (i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
        byte = rest[++i];
      } else if (i + 3 < rest.size() && rest[i + 1] == 'x' && hex_digit(rest[i + 2]) >= 0 &&
                 hex_digit(rest[i + 3]) >= 0) {
        byte = static_cast<char>(hex_digit(rest[i + 2]) * 16 + hex_digit(rest[i + 3]));
        if (byte == 0) return fault::nul_byte;
        i += 3;
      } else {
        return fault::bad_escape;
      }
    }
    form += form_of(static_cast<unsigned char>(byte));
    if (out.size == text_shown || form > text_form_max) return fault::shown_too_long;
    out.bytes[out.size++] = byte;
  }
  out.bytes[out.size] = '\0';
  r.take(rest.substr(0, i + 1));
  if (r.take("+")) {
    std::uint64_t n = 0;
    if (!r.number(n) || n == 0) return fault::no_count;
    // Bytes are left out only once the shown ones fill what a line shows:
    // all text_shown of them, or so many characters that the next byte's
    // (up to four) would not fit.
    if (out.size != text_shown && form + 4 <= text_form_max) return fault::cut_too_soon;
    out.cut = n;
  }
  v.text = out.bytes;
  return fault::none;
}

}  // namespace

fault read_value(reader& r, value& v, shown_text& text) noexcept {
  fault f = fault::not_a_value;
  if (r.take("i:")) {
    f = read_integer(r, v);
  } else if (r.take("d:")) {
    f = read_real(r, v);
  } else if (r.take("s:")) {
    f = read_text(r, v, text);
  }
  if (f == fault::none && !r.at_end() && !r.rest().starts_with(' ')) f = fault::runs_on;
  return f;
}

bool kind_named(std::string_view word, line_kind& k) noexcept {
  for (std::size_t i = 0; i < std::size(line_names); ++i) {
    if (word == line_names[i]) {
      k = static_cast<line_kind>(i);
      return true;
    }
  }
  return false;
}

bool kind_named(std::string_view word, note_kind& k) noexcept {
  for (std::size_t i = 0; i < std::size(note_names); ++i) {
    if (word == note_names[i]) {
      k = static_cast<note_kind>(i);
      return true;
    }
  }
  return false;
}

}  // namespace systemepc::trace
