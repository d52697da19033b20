// Load and unload on Windows: DllMain runs the load steps at process attach
// and releases the private memory at process detach.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "boundary/library.h"

namespace {
HINSTANCE module_handle = nullptr;  // this DLL, as the loader passed it at process attach
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      module_handle = instance;
      systemepc::boundary::load_memory_and_results();
      InitCommonControls();
      CoInitialize(nullptr);  // result not looked at; never undone
      systemepc::boundary::load_core();
      break;
    case DLL_PROCESS_DETACH:
      systemepc::boundary::unload();
      break;
    default:  // thread notifications: nothing to do
      break;
  }
  return TRUE;
}
