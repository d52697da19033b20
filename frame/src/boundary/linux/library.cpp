// Load and unload on ELF systems: the shared object's constructor and
// destructor run the load steps and release everything. The constructor
// first finds the library's own file, for core::library_path().
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "boundary/library.h"
#include "core/core.h"

namespace {

char own_path[PATH_MAX];
std::size_t own_length = 0;

// The loaded object whose segments hold this library's own data. The C
// library's dl_iterate_phdr rather than dladdr: it needs no libdl.so.2 on
// the C libraries before 2.34.
int find_own_object(dl_phdr_info* info, std::size_t /*size*/, void* found) {
  const auto own = reinterpret_cast<std::uintptr_t>(&own_length);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (own >= start && own - start < segment.p_memsz) {
      *static_cast<const char**>(found) = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

// The name the loader keeps, made absolute now: a relative one is relative
// to the folder of this moment, which the host may leave later.
void remember_own_path() {
  const char* name = nullptr;
  dl_iterate_phdr(find_own_object, &name);
  if (name == nullptr || name[0] == '\0') return;
  std::size_t length = 0;
  if (name[0] != '/') {
    if (getcwd(own_path, sizeof own_path) == nullptr) return;
    length = std::strlen(own_path);
    if (length > 0 && own_path[length - 1] != '/') own_path[length++] = '/';
    while (name[0] == '.' && name[1] == '/') name += 2;
  }
  const std::size_t rest = std::strlen(name);
  if (rest >= sizeof own_path - length) return;
  std::memcpy(own_path + length, name, rest + 1);
  own_length = length + rest;
}

__attribute__((constructor)) void on_load() {
  remember_own_path();
  systemepc::boundary::load();
}

__attribute__((destructor)) void on_unload() { systemepc::boundary::unload(); }

}  // namespace

namespace systemepc::core {

std::string_view library_path() noexcept { return {own_path, own_length}; }

}  // namespace systemepc::core
