// The trace's notation, written by the tracer and read back by the probe's
// replay: the kinds of line, and the notation of every value in them, each
// saying its own type (i:-777, d:0.1/0x3fb999999999999a, s:"r\xe9sultat 1",
// s:null). The whole format: docs/reference/trace-format.md.
// Library code: no locale, no C library formatting, no floating-point
// arithmetic, no allocation, no exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "entry_points/table.h"
#include "trace/value.h"

namespace systemepc::trace {

// The format the load line names, and the one the reader takes.
inline constexpr int format_version = 1;

// The bytes of one text a line shows at most, and the characters between
// its quotes at most (a byte shows as 1, 2 or 4 of them): the rest counted.
inline constexpr std::size_t text_shown = 1024;
inline constexpr std::size_t text_form_max = 1536;
// The longest value written: s:"...text_form_max..."+N with N of 20 digits.
inline constexpr std::size_t value_form_max = 2 + 1 + text_form_max + 1 + 1 + 20;

// The kinds of line, and of note, by the word that starts them.
enum class line_kind { load, ready, error, call, note, unload };
enum class note_kind { overlap, channel, stack, driver };
std::string_view name_of(line_kind k) noexcept;
std::string_view name_of(note_kind k) noexcept;

// One group of lines being put together: a call's line and its notes, or
// the load step's lines.
class line {
 public:
  // Room for a call's line and all its notes: at most four texts (two
  // arguments, the result, and the channel note's copy of the first) and
  // 1,600 bytes besides. Whatever comes, every line ends with its newline:
  // a newline takes the last byte, which nothing else may.
  static constexpr std::size_t capacity = 8192;
  static_assert(4 * value_form_max + 1600 <= capacity);

  // A text ending in a newline ends the line there.
  void add(std::string_view text) noexcept {
    if (text.size() < capacity - size_ && (text.empty() || text.back() != '\n')) {
      for (std::size_t i = 0; i < text.size(); ++i) text_[size_ + i] = text[i];
      size_ += text.size();
    } else {
      add_cut(text);
    }
  }
  void add(char c) noexcept {
    if (c != '\n' && size_ + 1 < capacity) {
      text_[size_++] = c;
    } else if (c == '\n') {
      end_line();
    }
  }
  void end_line() noexcept {
    if (size_ < capacity) text_[size_++] = '\n';
  }
  void add_decimal(std::int64_t value) noexcept;
  void add_unsigned(std::uint64_t value) noexcept;
  // Nanoseconds as seconds with nine decimals: 1234567 as "0.001234567".
  void add_seconds(std::uint64_t nanoseconds) noexcept;
  // The shortest decimal alone: "0.1", "nan".
  void add_shortest(double value) noexcept;
  // A text in quotes, escaped and cut as above (null as null, without
  // quotes). Each byte of the text is read once: a text another thread
  // rewrites meanwhile shows one of its states, never a mix that is none.
  void add_quoted(const char* text) noexcept;

  void add_integer_value(std::int32_t value) noexcept;
  void add_real_value(double value) noexcept;
  void add_text_value(const char* text) noexcept;
  void add_value(const value& v) noexcept;

  // The word that starts a line of that kind.
  void start(line_kind kind) noexcept { add(name_of(kind)); }
  // The start of each kind of line: "load format=1", "call N NAME",
  // "note N KIND ", "unload calls=C"; and the times that end a call's line,
  // " thread=T t=S dt=S".
  void start_load() noexcept;
  void start_call(std::uint64_t sequence, std::string_view entry) noexcept;
  void start_note(std::uint64_t sequence, note_kind kind) noexcept;
  void start_unload(std::uint64_t calls) noexcept;
  void add_times(std::uint32_t thread, std::uint64_t since_load, std::uint64_t duration) noexcept;

  // Appends another line's text.
  void add(const line& other) noexcept { add(other.view()); }

  std::string_view view() const noexcept { return {text_, size_}; }
  bool empty() const noexcept { return size_ == 0; }
  void clear() noexcept { size_ = 0; }

 private:
  // The bytes that text other than a newline may still take.
  std::size_t room() const noexcept { return size_ < capacity ? capacity - 1 - size_ : 0; }
  // What fits of a text that may not, or that ends in a newline.
  void add_cut(std::string_view text) noexcept;

  char text_[capacity];
  std::size_t size_ = 0;
};

// What is wrong with a piece of a line, as the reader finds it.
enum class fault {
  none,
  not_a_value,
  not_an_int,
  not_a_double,
  decimal_not_the_bits,
  not_a_text,
  no_closing_quote,
  byte_not_escaped,
  bad_escape,
  nul_byte,
  no_count,
  cut_too_soon,
  shown_too_long,
  runs_on,
};
// "is not a 32-bit int", ... (none: "").
const char* text_of(fault f) noexcept;

// What is left of one line, read from the front.
class reader {
 public:
  explicit reader(std::string_view rest) noexcept : rest_(rest) {}

  std::string_view rest() const noexcept { return rest_; }
  bool at_end() const noexcept { return rest_.empty(); }
  bool take(std::string_view prefix) noexcept;
  // Up to the next blank (or the end), taken.
  std::string_view word() noexcept;
  // Decimal digits, at least one, that fit in 64 bits, taken.
  bool number(std::uint64_t& n) noexcept;
  // " thread=T t=S dt=S" with nine decimals to each time, and nothing after.
  bool times() noexcept;

 private:
  std::string_view rest_;
};

// The bytes a text value shows, and how many more it had.
struct shown_text {
  char bytes[text_shown + 1];  // NUL-terminated
  std::size_t size = 0;
  std::uint64_t cut = 0;  // bytes beyond those shown
};

// One value, which must be followed by a blank or the end of the line; its
// text (if any) into text, to which v.text then points (or is null).
fault read_value(reader& r, value& v, shown_text& text) noexcept;

// The kind of line (or of note) a word names; false for none.
bool kind_named(std::string_view word, line_kind& k) noexcept;
bool kind_named(std::string_view word, note_kind& k) noexcept;

}  // namespace systemepc::trace
