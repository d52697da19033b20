/*
 * Implements loading, lookup and release with the Win32 loader. unload() forgets the handle, so
 * calling it again, as the destructor does, frees nothing twice and answers true.
 */
#include <windows.h>

#include "loaded_library.h"

namespace systemepc::testing {

loaded_library::loaded_library(const std::string& path) : handle_(LoadLibraryA(path.c_str())) {
  if (handle_ == nullptr) error_ = "LoadLibraryA failed, error " + std::to_string(GetLastError());
}

void* loaded_library::symbol(const char* name) const {
  return handle_ != nullptr
             ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
             : nullptr;
}

bool loaded_library::unload() {
  const bool done = handle_ == nullptr || FreeLibrary(static_cast<HMODULE>(handle_)) != 0;
  // Cleared even when FreeLibrary failed; symbol() answers null from here on.
  handle_ = nullptr;
  return done;
}

}  // namespace systemepc::testing
