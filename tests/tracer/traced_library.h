// What the tracer's host tests share: the build's files, scratch folders,
// the trace's lines, the tracer loaded with its settings in the
// environment.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/library.h"
#include "host_os.h"

namespace systemepc::tracer_test {

inline std::string bin(const char* file) { return bin_folder() + file; }

// A folder of its own for one test, removed after it.
class scratch {
 public:
  scratch() {
    static int count = 0;  // one program, one thread making them
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() /
              ("systemepc_tracer_test_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
               std::to_string(++count));
    std::filesystem::create_directories(folder_);
  }
  ~scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string path(const char* name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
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
