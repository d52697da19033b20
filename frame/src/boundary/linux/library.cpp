// Load and unload on ELF systems: the shared object's constructor and
// destructor run the load steps and release everything. The constructor
// first finds the library's own file, for core::library_path().
#include <limits.h>

#include <cstddef>
#include <string_view>

#include "boundary/library.h"
#include "core/core.h"
#include "own_path/own_path.h"

namespace {

char own_file[PATH_MAX];
std::size_t own_length = 0;

__attribute__((constructor)) void on_load() {
  own_length = systemepc::own_path::find(own_file, sizeof own_file);
  systemepc::boundary::load();
}

__attribute__((destructor)) void on_unload() { systemepc::boundary::unload(); }

}  // namespace

namespace systemepc::core {

std::string_view library_path() noexcept { return {own_file, own_length}; }

}  // namespace systemepc::core
