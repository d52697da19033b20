#include "tracer/settings.h"

#include <cstring>

#include "config/reader.h"
#include "tracer/os.h"
#include "textnum/copy.h"

namespace systemepc::tracer {

namespace {

void append(std::string_view text, char* out, std::size_t size) noexcept {
  const std::size_t used = std::strlen(out);
  textnum::copy_text(text, out + used, size - used);
}

// For values from 0 up. Digits come out lowest first and are then reversed: 120 gives 0, 2, 1,
// shown as "120". The do loop lets 0 still write one digit.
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
bool is_separator(char c, bool windows) noexcept { return c == '/' || (windows && c == '\\'); }

void add_problem(int line_number, std::string_view what, std::string_view quoted, char* problem,
                 std::size_t size, std::string_view joint = "") noexcept {
  if (problem[0] != '\0') append("; ", problem, size);
  append("line ", problem, size);
  append_number(line_number, problem, size);
  append(": ", problem, size);
  append(what, problem, size);
  append(joint, problem, size);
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
    // On Windows a drive's colon ends the folder too: "C:x.dll" gives "C:".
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

void parse_settings(std::string_view text, file_settings& out, char* problem,
                    std::size_t size) noexcept {
  out.driver[0] = out.trace[0] = '\0';
  problem[0] = '\0';
  // Each line's value into a room of its own, then copied where it belongs.
  char room[path_max];
  config::setting s;
  for (config::reader lines(text); lines.next(s, room, sizeof room);) {
    if (s.problem != config::fault::none) {
      add_problem(s.line, config::describe(s.problem), s.text, problem, size, ":");
    } else if (s.key == "driver") {
      textnum::copy_text(s.value, out.driver, sizeof out.driver);
    } else if (s.key == "trace") {
      textnum::copy_text(s.value, out.trace, sizeof out.trace);
    } else {
      add_problem(s.line, "unknown setting", s.key, problem, size);
    }
  }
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
  // Read at load only, one tracer at a time; one byte more than is taken
  // tells a file that is too long.
  static char text[settings_text_max + 1];
  static file_settings from_file;
  from_file.driver[0] = from_file.trace[0] = '\0';
  const long read = os::read_file(file_path, text, sizeof text);
  if (read >= 0) {
    textnum::copy_text(file_path, out.file, sizeof out.file);
    if (static_cast<std::size_t>(read) > settings_text_max) {
      textnum::copy_text("the file is longer than 65536 bytes: not read", out.problem,
                         sizeof out.problem);
    } else {
      parse_settings(std::string_view(text, static_cast<std::size_t>(read)), from_file, out.problem,
                     sizeof out.problem);
    }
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
