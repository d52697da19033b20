// Built without link-time optimisation: the .symver directives in
// glibc_symbols.h (written by the build from the target's C library) bind
// the references of this file, and only of this file, to the versions that
// C libraries before 2.34 define, where the loader lives in libdl.so.2.
#include "platform/linux/dynamic_library.h"

#include <dlfcn.h>

#include "glibc_symbols.h"

namespace systemepc::platform {

void* open_library(const char* name, int flags) noexcept { return dlopen(name, flags); }
void* find_symbol(void* library, const char* name) noexcept { return dlsym(library, name); }
int close_library(void* library) noexcept { return dlclose(library); }

}  // namespace systemepc::platform
