#include "tracer/settings.h"

#include <cstring>

#include "tracer/os.h"
#include "textnum/copy.h"

namespace systemepc::tracer {

namespace {

void append(std::string_view text, char* out, std::size_t size) noexcept {
  const std::size_t used = std::strlen(out);
  textnum::copy_text(text, out + used, size - used);
}

void append_number(int value, char* out, std::size_t size) noexcept {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 11);
  char shown[12];
  for (int i = 0; i < n; ++i) shown[i] = digits[n - 1 - i];
  append(std::string_view(shown, static_cast<std::size_t>(n)), out, size);
}

// Parts of a view without substr, which could throw and so would need the
// C++ runtime.
std::string_view first(std::string_view text, std::size_t n) noexcept {
  return {text.data(), n < text.size() ? n : text.size()};
}
std::string_view after(std::string_view text, std::size_t n) noexcept {
  return n < text.size() ? std::string_view(text.data() + n, text.size() - n) : std::string_view();
}

bool is_separator(char c, bool windows) noexcept { return c == '/' || (windows && c == '\\'); }

std::string_view trimmed(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

void add_problem(int line_number, std::string_view what, std::string_view quoted, char* problem,
                 std::size_t size) noexcept {
  if (problem[0] != '\0') append("; ", problem, size);
  append("line ", problem, size);
  append_number(line_number, problem, size);
  append(": ", problem, size);
  append(what, problem, size);
  if (!quoted.empty()) {
    append(" '", problem, size);
    append(quoted, problem, size);
    append("'", problem, size);
  }
}

}  // namespace

namespace paths {

std::string_view folder(std::string_view path, bool windows) noexcept {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(path[i - 1], windows) || (windows && path[i - 1] == ':')) {
      return first(path, i);
    }
  }
  return {};
}

bool is_absolute(std::string_view path, bool windows) noexcept {
  if (path.empty()) return false;
  if (!windows) return path[0] == '/';
  // C:\..., C:/..., \\server\..., and \... (the current drive's root).
  if (is_separator(path[0], true)) return true;
  return path.size() >= 3 && path[1] == ':' && is_separator(path[2], true);
}

bool join(std::string_view folder, std::string_view path, bool windows, char* out,
          std::size_t size) noexcept {
  if (is_absolute(path, windows)) return textnum::copy_text(path, out, size);
  const bool fits = textnum::copy_text(folder, out, size);
  const std::size_t used = std::strlen(out);
  return textnum::copy_text(path, out + used, size - used) && fits;
}

}  // namespace paths

file_settings parse_settings(std::string_view text, char* problem, std::size_t size) noexcept {
  file_settings found;
  problem[0] = '\0';
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view row = trimmed(first(text, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (row.empty() || row.front() == '#') continue;
    const std::size_t equals = row.find('=');
    if (equals == std::string_view::npos) {
      add_problem(line_number, "not a 'key = value' line:", row, problem, size);
      continue;
    }
    const std::string_view key = trimmed(first(row, equals));
    std::string_view value = trimmed(after(row, equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = std::string_view(value.data() + 1, value.size() - 2);
    }
    if (key == "driver") {
      found.driver = value;
    } else if (key == "trace") {
      found.trace = value;
    } else {
      add_problem(line_number, "unknown setting", key, problem, size);
    }
  }
  return found;
}

void read_settings(const identity& who, settings& out) noexcept {
  const bool windows = os::windows_paths();
  const std::string_view beside = paths::folder(who.tracer_path, windows);
  out.problem[0] = '\0';
  out.file[0] = '\0';

  // The variables' names: the driver's name in upper case.
  char driver_variable[128] = "", trace_variable[128] = "";
  for (std::size_t i = 0; who.name[i] != 0 && i + 1 < 100; ++i) {
    const char c = who.name[i];
    driver_variable[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    driver_variable[i + 1] = '\0';
  }
  std::memcpy(trace_variable, driver_variable, sizeof driver_variable);
  append("_TRACE_DRIVER", driver_variable, sizeof driver_variable);
  append("_TRACE_FILE", trace_variable, sizeof trace_variable);

  // The configuration file, when there is one.
  char file_path[path_max];
  textnum::copy_text(beside, file_path, sizeof file_path);
  append(who.name, file_path, sizeof file_path);
  append("_trace.conf", file_path, sizeof file_path);
  static char text[16384];  // read at load only, one tracer at a time
  const long read = os::read_file(file_path, text, sizeof text);
  file_settings from_file;
  if (read >= 0) {
    textnum::copy_text(file_path, out.file, sizeof out.file);
    from_file = parse_settings(std::string_view(text, static_cast<std::size_t>(read)), out.problem,
                               sizeof out.problem);
  }

  char default_trace[256] = "";
  append(who.name, default_trace, sizeof default_trace);
  append("_trace.log", default_trace, sizeof default_trace);
  struct choice {
    const char* variable;
    std::string_view from_file;
    std::string_view fallback;
    char* out;
  };
  const choice choices[] = {
      {driver_variable, from_file.driver, who.driver_file, out.driver},
      {trace_variable, from_file.trace, default_trace, out.trace},
  };
  // A relative path from the file is taken from the file's folder, which is
  // the tracer's own, as the defaults are.
  for (const choice& c : choices) {
    if (os::environment(c.variable, c.out, path_max)) continue;
    paths::join(beside, c.from_file.empty() ? c.fallback : c.from_file, windows, c.out, path_max);
  }
}

}  // namespace systemepc::tracer
