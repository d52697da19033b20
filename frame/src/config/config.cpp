#include "config/config.h"

#include <cstring>

#include "config/reader.h"

namespace systemepc::config {

namespace {

bool is_separator(char c, bool windows) noexcept { return c == '/' || (windows && c == '\\'); }

std::string_view file_name(std::string_view path, bool windows) noexcept {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(path[i - 1], windows) || (windows && path[i - 1] == ':')) {
      return {path.data() + i, path.size() - i};
    }
  }
  return path;
}

char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Appends text at out[used] if it fits (with the NUL); false when not.
bool append(std::string_view text, char* out, std::size_t size, std::size_t& used) noexcept {
  if (used + text.size() + 1 > size) return false;
  std::memcpy(out + used, text.data(), text.size());
  used += text.size();
  out[used] = '\0';
  return true;
}

}  // namespace

namespace paths {

std::string_view driver_name(std::string_view library_path, bool windows) noexcept {
  std::string_view name = file_name(library_path, windows);
  if (windows) {
    if (name.size() > 4) {
      const std::string_view end(name.data() + name.size() - 4, 4);
      if (end[0] == '.' && lower(end[1]) == 'd' && lower(end[2]) == 'l' && lower(end[3]) == 'l') {
        name.remove_suffix(4);
      }
    }
    return name;
  }
  if (name.size() > 3 && name.starts_with("lib")) name.remove_prefix(3);
  const std::size_t so = name.find(".so");
  if (so != std::string_view::npos && (so + 3 == name.size() || name[so + 3] == '.')) {
    name = std::string_view(name.data(), so);
  }
  return name;
}

bool location(std::string_view library_path, bool windows, int index, char* out,
              std::size_t size) noexcept {
  const std::string_view name = driver_name(library_path, windows);
  if (name.empty() || size == 0) return false;
  std::size_t used = 0;
  out[0] = '\0';
  if (index == 0) {
    const std::string_view whole = file_name(library_path, windows);
    const std::string_view folder(library_path.data(), library_path.size() - whole.size());
    return append(folder, out, size, used) && append(name, out, size, used) &&
           append(".conf", out, size, used);
  }
  if (index == 1 && !windows) {
    return append("/etc/", out, size, used) && append(name, out, size, used) &&
           append(".conf", out, size, used);
  }
  return false;
}

}  // namespace paths

void configuration::read(std::string_view library_path, bool windows,
                         const file_source& files) noexcept {
  size_ = path_size_ = problem_size_ = 0;
  char path[path_max];
  for (int index = 0; paths::location(library_path, windows, index, path, sizeof path); ++index) {
    // One byte more than is kept tells a file that is too long.
    const long got = files.read(files.context, path, text_, text_max + 1);
    if (got < 0) continue;
    take(std::string_view(text_, static_cast<std::size_t>(got)), path);
    return;
  }
}

void configuration::take(std::string_view text, std::string_view path) noexcept {
  path_size_ = 0;
  problem_size_ = 0;
  append(path, path_, sizeof path_, path_size_);
  if (text.size() > text_max) {
    size_ = 0;
    append("longer than 65536 bytes: not read", problem_, sizeof problem_, problem_size_);
    return;
  }
  if (text.data() != text_) std::memmove(text_, text.data(), text.size());
  size_ = text.size();
  // The first bad line, for the driver to show (its detail, its device log).
  char room[path_max];
  setting s;
  for (reader lines({text_, size_}); lines.next(s, room, sizeof room);) {
    if (s.problem == fault::none) continue;
    char number[12];
    int n = 0;
    for (int v = s.line; v != 0 && n < 11; v /= 10) number[n++] = static_cast<char>('0' + v % 10);
    char shown[12];
    for (int i = 0; i < n; ++i) shown[i] = number[n - 1 - i];
    std::size_t used = 0;
    const bool whole =
        append("line ", problem_, sizeof problem_, used) &&
        append({shown, static_cast<std::size_t>(n)}, problem_, sizeof problem_, used) &&
        append(": ", problem_, sizeof problem_, used) &&
        append(describe(s.problem), problem_, sizeof problem_, used) &&
        append(": ", problem_, sizeof problem_, used);
    // The line itself, as much of it as there is room for.
    if (whole) {
      const std::size_t room_left = sizeof problem_ - used - 1;
      append({s.text.data(), s.text.size() < room_left ? s.text.size() : room_left}, problem_,
             sizeof problem_, used);
    }
    problem_size_ = used;
    break;
  }
}

bool configuration::value(std::string_view key, char* out, std::size_t size) const noexcept {
  return find({text_, size_}, key, out, size);
}

bool configuration::integer(std::string_view key, std::int64_t& out) const noexcept {
  char text[32];
  if (!value(key, text, sizeof text) || text[0] == '\0') return false;
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p == '\0') return false;
  // The magnitude, up to 2^63 for a negative number.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t magnitude = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace systemepc::config
