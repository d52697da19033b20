#include "config/reader.h"

namespace systemepc::config {

namespace {

constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

// Parts of a view without substr, which could throw.
std::string_view part(std::string_view text, std::size_t from, std::size_t to) noexcept {
  return {text.data() + from, to - from};
}

std::string_view trimmed(std::string_view text) noexcept {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// One line's setting (the line without its end).
fault parse(std::string_view line, setting& out, char* room, std::size_t capacity) noexcept {
  std::size_t i = 0;
  while (i < line.size() && line[i] != '=' && line[i] != '#') ++i;
  if (i == line.size() || line[i] == '#') return fault::no_equals;
  const std::string_view key = trimmed(part(line, 0, i));
  if (key.empty()) return fault::no_key;
  out.key = key;
  ++i;
  while (i < line.size() && is_blank(line[i])) ++i;

  std::size_t used = 0;
  auto put = [&](char c) noexcept {
    if (used + 1 < capacity) room[used] = c;
    ++used;
  };
  if (i < line.size() && line[i] == '"') {
    bool closed = false;
    for (++i; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        closed = true;
        ++i;
        break;
      }
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        put(line[++i]);
      } else {
        put(c);
      }
    }
    if (!closed) return fault::unclosed_quote;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] != '#') return fault::after_quote;
  } else {
    std::size_t end = i;
    while (end < line.size() && line[end] != '#') ++end;
    for (const char c : trimmed(part(line, i, end))) put(c);
  }
  if (used + 1 > capacity) return fault::too_long;
  room[used] = '\0';
  out.value = std::string_view(room, used);
  return fault::none;
}

}  // namespace

std::string_view describe(fault f) noexcept {
  switch (f) {
    case fault::none:
      return "";
    case fault::no_equals:
      return "not a 'key = value' line";
    case fault::no_key:
      return "no key before '='";
    case fault::unclosed_quote:
      return "a quote not closed";
    case fault::after_quote:
      return "text after the closing quote";
    case fault::too_long:
      return "a value too long";
  }
  return "";
}

bool reader::next(setting& out, char* room, std::size_t capacity) noexcept {
  while (!rest_.empty()) {
    const std::size_t end = rest_.find('\n');
    std::string_view line = end == std::string_view::npos ? rest_ : part(rest_, 0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    out = setting{};
    out.line = line_;
    out.text = content;
    if (capacity > 0) room[0] = '\0';
    out.problem = parse(content, out, room, capacity);
    if (out.problem != fault::none) {
      out.value = {};
      if (capacity > 0) room[0] = '\0';
    }
    return true;
  }
  return false;
}

bool find(std::string_view text, std::string_view key, char* out, std::size_t size) noexcept {
  // The last line of key, found with a scratch room (a value too long for
  // it may still fit out), then read again into out.
  int last = 0;
  char scratch[1];
  setting s;
  for (reader lines(text); lines.next(s, scratch, sizeof scratch);) {
    if (s.key == key && (s.problem == fault::none || s.problem == fault::too_long)) last = s.line;
  }
  if (last == 0) return false;
  for (reader lines(text); lines.next(s, out, size);) {
    if (s.line == last) return s.problem == fault::none;
  }
  return false;
}

}  // namespace systemepc::config
