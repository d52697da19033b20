// Built without link-time optimisation: the .symver directives in
// glibc_symbols.h (written by the build from the target's C library) bind
// the references of this file, and only of this file, to the versions that
// older C libraries define (the loader's in libdl.so.2 before glibc 2.34).
#include "platform/linux/glibc_bindings.h"

#include <dlfcn.h>
#include <fcntl.h>

#include "glibc_symbols.h"

namespace systemepc::platform {

void* open_library(const char* name, int flags) noexcept { return dlopen(name, flags); }
void* find_symbol(void* library, const char* name) noexcept { return dlsym(library, name); }
int close_library(void* library) noexcept { return dlclose(library); }

int control_descriptor(int descriptor, int command, int argument) noexcept {
  return fcntl(descriptor, command, argument);
}

}  // namespace systemepc::platform
