// The one reader of "key = value" files in the frame: a driver's
// configuration and the tracer's settings follow the same rules.
//   - One setting a line: a key, '=', a value; blanks around each ignored.
//   - '#' starts a comment to the end of the line, outside quotes.
//   - Blank and comment-only lines are skipped; a '\r' before '\n' too.
//   - A value may be "quoted": inside, \" is a quote and \\ a backslash
//     (any other backslash stays as it is); quotes keep blanks and '#'.
//   - An unquoted value is taken as it is, backslashes included (C:\x).
//   - A line that breaks these rules is reported with its number.
#pragma once

#include <cstddef>
#include <string_view>

namespace systemepc::config {

// What is wrong with a line that is not a setting.
enum class fault {
  none,
  no_equals,       // not "key = value"
  no_key,          // nothing before '='
  unclosed_quote,  // a quoted value without its closing quote
  after_quote,     // something other than a comment after the closing quote
  too_long,        // a value longer than the room given for it
};

// The words of a fault, for a message: "not a 'key = value' line", ...
std::string_view describe(fault f) noexcept;

struct setting {
  int line = 0;            // from 1
  std::string_view key;    // a view of the text
  std::string_view value;  // a view of the caller's room, unquoted
  fault problem = fault::none;
  std::string_view text;  // the whole line, for a message
};

// The settings of a text, line by line.
class reader {
 public:
  explicit reader(std::string_view text) noexcept : rest_(text) {}
  // The next line that is not blank or a comment, its value unquoted into
  // room (capacity bytes, NUL-terminated there); false at the end. A line
  // with a problem comes back with it, an empty value, and its key when it
  // has one (a value too long for room, a quote not closed).
  bool next(setting& out, char* room, std::size_t capacity) noexcept;

 private:
  std::string_view rest_;
  int line_ = 0;
};

// The value of the last line setting key in text, unquoted into out (size
// bytes, NUL-terminated); false when no line sets it or it does not fit.
bool find(std::string_view text, std::string_view key, char* out, std::size_t size) noexcept;

}  // namespace systemepc::config
