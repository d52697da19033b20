#include <windows.h>

#include "host_os.h"

namespace systemepc::tracer_test {

void* load(const std::string& path) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  void* library = LoadLibraryA(path.c_str());
  SetErrorMode(previous);
  return library;
}

void* symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unload(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool is_loaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

void set_variable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

// The libraries sit beside the test program.
std::string bin_folder() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string self(path, n);
  return self.substr(0, self.find_last_of("\\/") + 1);
}

bool windows() { return true; }

}  // namespace systemepc::tracer_test
