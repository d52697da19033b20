// Linux: dlopen, dlsym, dlclose.
#include <dlfcn.h>

#include "host/library.h"

namespace systemepc::host {

bool library::open(const std::string& path) {
  unload();
  error_.clear();
  // A bare name would go through the library search path; a path is meant.
  const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "unknown reason";
    return false;
  }
  return true;
}

bool library::unload() {
  const bool done = handle_ == nullptr || dlclose(handle_) == 0;
  handle_ = nullptr;
  return done;
}

void* library::symbol(const char* name) const {
  return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}

}  // namespace systemepc::host
