// Load and unload on Windows: DllMain runs the load steps at process attach
// and releases the private memory at process detach.
#include <windows.h>

#include "boundary/library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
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
