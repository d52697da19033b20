// The fake driver's way to the real one: dlopen by the path CMake gives.
#include <dlfcn.h>

void* real_entry_point(const char* name) {
  static void* const real = dlopen(FAKE_REAL_DRIVER, RTLD_NOW | RTLD_LOCAL);
  return real == nullptr ? nullptr : dlsym(real, name);
}
