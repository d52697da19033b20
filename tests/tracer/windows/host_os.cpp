/*
 * Wraps the Win32 calls the tracer tests need for loaded modules, environment variables and the
 * running program's folder.
 */
#include <windows.h>

#include "host_os.h"

namespace systemepc::tracer_test {

bool is_loaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

void set_variable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

// The libraries sit beside the test program.
std::string bin_folder() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string self(path, n);
  // The last separator is kept, so bin() can append a file name directly.
  return self.substr(0, self.find_last_of("\\/") + 1);
}

bool windows() { return true; }

}  // namespace systemepc::tracer_test
