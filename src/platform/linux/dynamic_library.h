// The C library's dynamic loader, for the few things the library looks up
// at run time (the X client library, functions newer C libraries add).
// Every use goes through here, bound to the loader's oldest symbol
// versions, so that the library still loads on older C libraries.
#pragma once

namespace systemepc::platform {

// dlopen, dlsym, dlclose.
void* open_library(const char* name, int flags) noexcept;
void* find_symbol(void* library, const char* name) noexcept;
int close_library(void* library) noexcept;

}  // namespace systemepc::platform
