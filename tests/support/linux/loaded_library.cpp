/*
 * Wraps dlopen, dlsym and dlclose. A failed load leaves a null handle and its reason in error_,
 * and every symbol is then null.
 */
#include <dlfcn.h>

#include "loaded_library.h"

namespace systemepc::testing {

loaded_library::loaded_library(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "dlopen failed";
  }
}

void* loaded_library::symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

bool loaded_library::unload() {
  const bool done = handle_ == nullptr || dlclose(handle_) == 0;
  // Cleared even if dlclose failed, so a second call answers true.
  handle_ = nullptr;
  return done;
}

}  // namespace systemepc::testing
