/*
 * Answers the tests' questions about the Linux process through dlopen, the environment and
 * constants.
 */
#include <dlfcn.h>
#include <stdlib.h>

#include "host_os.h"

namespace systemepc::tracer_test {

bool is_loaded(const std::string& path) {
  // RTLD_NOLOAD loads nothing, but a handle it returns holds a reference that dlclose must drop.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

void set_variable(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

std::string bin_folder() { return SYSTEMEPC_TEST_BIN "/"; }

bool windows() { return false; }

}  // namespace systemepc::tracer_test
