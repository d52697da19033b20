// Load and unload on Windows: DllMain runs the load steps at process attach
// and releases the private memory at process detach. At attach it first
// asks for the DLL's own file, for core::library_path().
#include <windows.h>

#include <cstddef>
#include <string_view>

#include "boundary/library.h"
#include "core/core.h"
#include "own_path/own_path.h"

namespace {

char own_file[32768];
std::size_t own_length = 0;

}  // namespace

namespace systemepc::core {

std::string_view library_path() noexcept { return {own_file, own_length}; }

}  // namespace systemepc::core

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      own_length = systemepc::own_path::find(own_file, sizeof own_file);
      systemepc::boundary::load();
      break;
    case DLL_PROCESS_DETACH:
      systemepc::boundary::unload();
      break;
    default:  // thread notifications: nothing to do
      break;
  }
  return TRUE;
}
