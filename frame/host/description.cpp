/*
 * Turns the text of a driver's description into lists of channel ranges and answers questions from
 * them. read_description loads the whole file and hands it to parse_description, which cuts it
 * into lines and words; parse_line checks a line's words and adds its ranges to the lists, kept
 * per keyword and operation. Parsing fills a separate description and copies it out at the end, so
 * a fault leaves the caller's untouched. Faults travel up as text: the helpers say what is wrong,
 * and parse_description puts the file and line number in front.
 */
#include "host/description.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace systemepc::host {

namespace {

// Held in 64 bits so that values one step outside int can be computed and compared without
// overflow.
constexpr std::int64_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int_max = std::numeric_limits<std::int32_t>::max();

// The index found here picks the operation's slot in moving_, set_ or never_, so the order of
// names in inputs and outputs is also the order of those arrays.
template <std::size_t n>
std::optional<std::size_t> index_in(const std::array<std::string_view, n>& names,
                                    std::string_view name) {
  for (std::size_t i = 0; i < n; ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

bool covers(const std::vector<channel_range>& ranges, std::int64_t channel) {
  for (const channel_range& r : ranges) {
    if (channel >= r.first && channel <= r.last) return true;
  }
  return false;
}

// A word as a fault shows it: quoted, any byte outside printable ASCII as
// \xHH, so that the message stays one readable line.
std::string quoted(std::string_view word) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string s(1, '\'');
  for (const char c : word) {
    // Where char is signed, a byte such as 0xE9 would be negative and b >> 4 would index before
    // the start of hex; as unsigned it gives \xE9.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      s += c;
    } else {
      s += "\\x";
      s += hex[b >> 4];
      s += hex[b & 0xF];
    }
  }
  return s + '\'';
}

// An optional '-' and decimal digits, within int.
std::optional<std::int32_t> parse_channel(std::string_view word) {
  const bool negative = !word.empty() && word.front() == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // One past int_max is let through here because the sign is applied later: -2147483648 is
    // accepted, while 2147483648 is refused below. Stopping at the first larger value also keeps a
    // long row of digits from overflowing v.
    if (v > int_max + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < int_min || v > int_max) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// A channel word: an int, a range a-b, or all; the fault otherwise.
std::optional<channel_range> parse_channels(std::string_view word, std::string& fault) {
  if (word == "all")
    return channel_range{std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max()};
  // The range's dash is the first one after a digit: -5--1 is -5 to -1.
  std::size_t dash = std::string_view::npos;
  // Starting at 1 leaves a leading minus to the number: -5 has no dash and is a single channel,
  // -5--1 splits at index 2 into -5 and -1, and 5- becomes a range with an empty end, which
  // parse_channel refuses.
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (word[i] == '-' && word[i - 1] >= '0' && word[i - 1] <= '9') {
      dash = i;
      break;
    }
  }
  if (dash == std::string_view::npos) {
    if (const std::optional<std::int32_t> c = parse_channel(word)) return channel_range{*c, *c};
    fault = "bad channel " + quoted(word) + " (a decimal int, a range a-b or all)";
    return std::nullopt;
  }
  const std::optional<std::int32_t> first = parse_channel(word.substr(0, dash));
  const std::optional<std::int32_t> last = parse_channel(word.substr(dash + 1));
  if (!first || !last) {
    fault = "bad range " + quoted(word) + " (two decimal ints a-b)";
    return std::nullopt;
  }
  if (*first > *last) {
    fault = "bad range " + quoted(word) + " (its first channel is above its last)";
    return std::nullopt;
  }
  return channel_range{*first, *last};
}

// The words are views into the caller's text, not copies, so they are valid just as long as it is.
// A # cuts the line even inside a word: "set sa 0#1" gives set, sa and 0. Counting \r as a blank
// lets files with Windows line ends parse the same.
std::vector<std::string_view> words_of(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  constexpr std::string_view blanks = " \t\r\v\f";
  std::size_t i = 0;
  while ((i = line.find_first_not_of(blanks, i)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(blanks, i), line.size());
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

// One line's words into the description; the fault otherwise.
bool parse_line(const std::vector<std::string_view>& words, driver_description& out,
                std::string& fault) {
  // words must not be empty; parse_description skips blank and comment lines before it calls.
  const std::string_view keyword = words[0];
  if (keyword == "calibration") {
    if (words.size() < 2) {
      fault = "'calibration' needs 'returns'";
      return false;
    }
    if (words[1] != "returns") {
      fault = "unknown word " + quoted(words[1]) + " after 'calibration' (only 'returns')";
      return false;
    }
    if (words.size() > 2) {
      fault = "unexpected word " + quoted(words[2]) + " after 'calibration returns'";
      return false;
    }
    out.set_calibration_returns();
    return true;
  }
  const bool input = keyword == "moving";
  if (!input && keyword != "set" && keyword != "never") {
    fault = "unknown word " + quoted(keyword) + " (moving, set, never or calibration)";
    return false;
  }
  const std::string kind(keyword);
  if (words.size() < 2) {
    fault = "'" + kind + "' needs an operation and channels";
    return false;
  }
  const std::string_view op = words[1];
  const bool known = input ? index_in(driver_description::inputs, op).has_value()
                           : index_in(driver_description::outputs, op).has_value();
  if (!known) {
    fault = "unknown operation " + quoted(op) + " after '" + kind + "' (" +
            (input ? "an input: ea, ead or eb" : "an output: sa, sad or sb") + ")";
    return false;
  }
  if (words.size() < 3) {
    fault = "'" + kind + " " + std::string(op) + "' needs channels";
    return false;
  }
  // The channel words are all parsed before the first range is added, so a fault in the last one
  // leaves out unchanged.
  std::vector<channel_range> ranges;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::optional<channel_range> r = parse_channels(words[i], fault);
    if (!r) return false;
    ranges.push_back(*r);
  }
  for (const channel_range& r : ranges) {
    if (input) {
      out.add_moving(op, r);
    } else if (keyword == "set") {
      out.add_set(op, r);
    } else {
      out.add_never(op, r);
    }
  }
  return true;
}

}  // namespace

bool driver_description::moves(std::string_view input, std::int32_t channel) const {
  const std::optional<std::size_t> i = index_in(inputs, input);
  return i && covers(moving_[*i], channel);
}

// The never ranges win whatever the order of the lines: with "set sa all" and "never sa 0",
// channel 0 is refused and channel 1 allowed.
bool driver_description::may_set(std::string_view output, std::int32_t channel) const {
  const std::optional<std::size_t> i = index_in(outputs, output);
  return i && covers(set_[*i], channel) && !covers(never_[*i], channel);
}

std::optional<std::int32_t> driver_description::settable_channel(std::string_view output,
                                                                 std::int32_t preferred) const {
  const std::optional<std::size_t> i = index_in(outputs, output);
  if (!i) return std::nullopt;
  // The channels it may set are ranges whose ends lie among these points:
  // the nearest of them to preferred is preferred itself or one of them.
  std::vector<std::int64_t> candidates{preferred};
  for (const channel_range& r : set_[*i]) {
    candidates.push_back(r.first);
    candidates.push_back(r.last);
  }
  // Just outside a never range is where setting may be allowed again. With set 0-10, never 4-6 and
  // preferred 5, the candidates are 5, 0, 10, 3 and 7; 5 is refused, 3 and 7 are equally near, and
  // the lower, 3, is the answer.
  for (const channel_range& r : never_[*i]) {
    candidates.push_back(static_cast<std::int64_t>(r.first) - 1);
    candidates.push_back(static_cast<std::int64_t>(r.last) + 1);
  }
  const auto distance = [preferred](std::int64_t c) {
    return c > preferred ? c - preferred : preferred - c;
  };
  std::optional<std::int64_t> best;
  for (const std::int64_t c : candidates) {
    // The bounds are tested before the cast: a never range ending at the largest int yields a
    // candidate one above it, which the cast would wrap to a different channel.
    if (c < int_min || c > int_max || !may_set(output, static_cast<std::int32_t>(c))) continue;
    if (!best || distance(c) < distance(*best) || (distance(c) == distance(*best) && c < *best))
      best = c;
  }
  if (!best) return std::nullopt;
  return static_cast<std::int32_t>(*best);
}

void driver_description::add_moving(std::string_view input, channel_range channels) {
  if (const std::optional<std::size_t> i = index_in(inputs, input)) moving_[*i].push_back(channels);
}

void driver_description::add_set(std::string_view output, channel_range channels) {
  if (const std::optional<std::size_t> i = index_in(outputs, output)) set_[*i].push_back(channels);
}

void driver_description::add_never(std::string_view output, channel_range channels) {
  if (const std::optional<std::size_t> i = index_in(outputs, output))
    never_[*i].push_back(channels);
}

bool parse_description(std::string_view text, const std::string& file, driver_description& out,
                       std::string& error) {
  driver_description d;
  int number = 0;
  while (!text.empty() || number == 0) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::vector<std::string_view> words = words_of(text.substr(0, end));
    // The last line may lack a newline; end is then the size of the text, and end + 1 would go
    // past it.
    text.remove_prefix(std::min(end + 1, text.size()));
    std::string fault;
    if (!words.empty() && !parse_line(words, d, fault)) {
      error = file + ":" + std::to_string(number) + ": " + fault;
      return false;
    }
  }
  out = d;
  return true;
}

bool read_description(const std::string& path, driver_description& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  // fclose may change errno, so the reason for a failed read is saved first.
  const int reason = errno;
  std::fclose(f);
  if (failed) {
    error = path + ": cannot be read: " + std::strerror(reason);
    return false;
  }
  return parse_description(text, path, out, error);
}

bool description_present(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) {
    std::fclose(f);
    return true;
  }
  // ENOENT alone means absent: a permission error, for example, yields true.
  return errno != ENOENT;
}

}  // namespace systemepc::host
