// Where the real driver and the trace file are, for a tracer of the driver
// NAME (file lib<NAME>_trace.so or <NAME>_trace.dll, however it is named
// now). Each setting comes from the environment, else from the
// configuration file <NAME>_trace.conf beside the tracer, else a default:
//   <NAME>_TRACE_DRIVER  driver = ...   default: the driver's own file name
//                                         (libNAME.so, NAME.dll) beside the tracer
//   <NAME>_TRACE_FILE    trace = ...    default: <NAME>_trace.log beside it
// (NAME in upper case for the environment). The file holds "key = value"
// lines with the rules of the frame's reader (config/reader.h): '#'
// comments, blank lines, values that may be quoted; a relative path in it
// is taken from the file's folder. A file longer than settings_text_max
// bytes is not read, and said so.
#pragma once

#include <cstddef>
#include <string_view>

namespace systemepc::tracer {

inline constexpr std::size_t path_max = 2048;
inline constexpr std::size_t settings_text_max = 65536;

struct settings {
  char driver[path_max];
  char trace[path_max];
  char file[path_max];     // the configuration file, when one was read
  char problem[path_max];  // what was wrong with it, or ""
};

// What this tracer is: its driver's name and file name, and where the OS
// loaded it from.
struct identity {
  const char* name;         // "mydriver"
  const char* driver_file;  // "libmydriver.so", "mydriver.dll"
  const char* tracer_path;  // this library's path, as the OS gives it
};

// Reads the environment and the configuration file through the OS seam.
void read_settings(const identity& who, settings& out) noexcept;

// The parts of this that need no OS, for the tests too.
namespace paths {

// The folder of a path with its last separator ("/a/b/" of "/a/b/c.so"), or
// "" when it has none.
std::string_view folder(std::string_view path, bool windows) noexcept;
bool is_absolute(std::string_view path, bool windows) noexcept;
// path itself when absolute, else folder + path; false when it does not fit.
bool join(std::string_view folder, std::string_view path, bool windows, char* out,
          std::size_t size) noexcept;

}  // namespace paths

// The two settings of a configuration file's text ("" where it sets
// none). A problem (a line that is not "key = value", an unknown key, a
// quote not closed, a value longer than a path) is described in problem,
// NUL-terminated in size bytes, and the line left out.
struct file_settings {
  char driver[path_max];
  char trace[path_max];
};
void parse_settings(std::string_view text, file_settings& out, char* problem,
                    std::size_t size) noexcept;

}  // namespace systemepc::tracer
