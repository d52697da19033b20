// What the tracer's host tests share: the build's files, files in a test's
// own folder, the trace's lines, the tracer loaded with its settings in the
// environment.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/library.h"
#include "host_os.h"
#include "read_file.h"
#include "temporary_folder.h"

namespace systemepc::tracer_test {

inline std::string bin(const char* file) { return bin_folder() + file; }

// A file in a test's own temporary folder (testing::temporary_folder).
inline std::string file_in(const testing::temporary_folder& folder, const char* name) {
  return (folder.path() / name).string();
}

using testing::read_file;

// The lines of a trace, read as a reader following it does while the
// tracer still has it: up to the NUL bytes past the last line.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text.substr(0, text.find('\0')));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& l : lines_of(text)) {
    if (l.rfind(start, 0) == 0) found.push_back(l);
  }
  return found;
}

// The tracer loaded with its driver and trace file named in the
// environment (a null driver: the default), unloaded at the end.
class traced {
 public:
  traced(const std::string& tracer, const char* driver, const std::string& trace) {
    set_variable("SYSTEMEPC_TRACE_DRIVER", driver);
    set_variable("SYSTEMEPC_TRACE_FILE", trace.c_str());
    library_.open(tracer);
    set_variable("SYSTEMEPC_TRACE_DRIVER", nullptr);
    set_variable("SYSTEMEPC_TRACE_FILE", nullptr);
  }
  void close() { library_.unload(); }
  bool loaded() const { return library_.loaded(); }
  void* entry(std::string_view name) const { return library_.symbol(std::string(name).c_str()); }

 private:
  host::library library_;
};

}  // namespace systemepc::tracer_test
