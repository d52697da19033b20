// The C library functions whose default versions are newer than the oldest
// systems the library loads on (glibc 2.17): the dynamic loader, which
// moved into libc in 2.34, and fcntl, which 32-bit targets re-versioned in
// 2.28. Every use goes through here, bound to the old versions.
#pragma once

namespace systemepc::platform {

// dlopen, dlsym, dlclose.
void* open_library(const char* name, int flags) noexcept;
void* find_symbol(void* library, const char* name) noexcept;
int close_library(void* library) noexcept;

// fcntl with an int argument.
int control_descriptor(int descriptor, int command, int argument) noexcept;

}  // namespace systemepc::platform
