// Linux: the loader's list of loaded objects (dl_iterate_phdr, in the C
// library itself: no libdl.so.2 on the C libraries before 2.34) and the
// current folder.
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cstring>

#include "own_path/own_path.h"

namespace systemepc::own_path {

namespace {

// An object of this library's own, of internal linkage: its address is
// inside this library whatever the host's global scope holds.
const char marker = 0;

struct search {
  std::uintptr_t address;
  const char* name;
  std::uintptr_t object;  // the start of its first loaded segment
};

int find_object(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto* s = static_cast<search*>(data);
  std::uintptr_t first = 0;
  bool inside = false;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (first == 0 || start < first) first = start;
    if (s->address >= start && s->address - start < segment.p_memsz) inside = true;
  }
  if (!inside) return 0;
  s->name = info->dlpi_name;
  s->object = first;
  return 1;
}

search object_holding(const void* address) noexcept {
  search s{reinterpret_cast<std::uintptr_t>(address), nullptr, 0};
  dl_iterate_phdr(find_object, &s);
  return s;
}

}  // namespace

std::size_t absolute(const char* name, char* out, std::size_t size) noexcept {
  if (size > 0) out[0] = '\0';
  if (name == nullptr || name[0] == '\0' || size == 0) return 0;
  if (name[0] == '/') return join(nullptr, name, out, size);
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return 0;
  return join(folder, name, out, size);
}

std::size_t find(char* out, std::size_t size) noexcept {
  if (size > 0) out[0] = '\0';
  const search s = object_holding(&marker);
  // The program itself has no name in the list ("").
  if (s.name == nullptr) return 0;
  return absolute(s.name, out, size);
}

std::uintptr_t object_of(const void* address) noexcept { return object_holding(address).object; }

}  // namespace systemepc::own_path
