// Windows: the module that holds an address (VirtualQuery: a module's image
// is one allocation) and its file name as the loader keeps it, absolute.
#include <windows.h>

#include "own_path/own_path.h"

namespace systemepc::own_path {

namespace {

// An object of this DLL's own.
const char marker = 0;

HMODULE module_of(const void* address) noexcept {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(address, &region, sizeof region) == 0) return nullptr;
  return static_cast<HMODULE>(region.AllocationBase);
}

}  // namespace

std::size_t absolute(const char* name, char* out, std::size_t size) noexcept {
  if (size > 0) out[0] = '\0';
  if (name == nullptr || name[0] == '\0' || size == 0) return 0;
  const DWORD n = GetFullPathNameA(name, static_cast<DWORD>(size), out, nullptr);
  if (n == 0 || n >= size) {
    out[0] = '\0';
    return 0;
  }
  return n;
}

std::size_t find(char* out, std::size_t size) noexcept {
  if (size > 0) out[0] = '\0';
  const HMODULE module = module_of(&marker);
  if (module == nullptr || size == 0) return 0;
  const DWORD n = GetModuleFileNameA(module, out, static_cast<DWORD>(size));
  // A path that does not fit is cut by Windows: none rather than a wrong one.
  if (n == 0 || n >= size) {
    out[0] = '\0';
    return 0;
  }
  return n;
}

std::uintptr_t object_of(const void* address) noexcept {
  return reinterpret_cast<std::uintptr_t>(module_of(address));
}

}  // namespace systemepc::own_path
