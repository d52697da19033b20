// Load and unload on Windows: DllMain at process attach and detach. The
// attach reads the settings and opens the trace only: the driver is loaded
// by the first call, outside the loader's lock, so that no library is
// loaded from DllMain and the driver's own load steps run as a host's
// LoadLibraryA runs them. At a detach because the process ends, the driver
// is left to Windows, which detaches it on its own.
#include <windows.h>

#include "tracer/os.h"
#include "tracer/settings.h"
#include "tracer/tracer.h"

namespace {
char tracer_path[systemepc::tracer::path_max];
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      if (!systemepc::tracer::os::library_path(tracer_path, sizeof tracer_path)) {
        tracer_path[0] = '\0';
      }
      systemepc::tracer::load({SYSTEMEPC_TRACER_NAME, SYSTEMEPC_TRACER_DRIVER_FILE, tracer_path},
                              reinterpret_cast<const void*>(&tracer_path));
      break;
    }
    case DLL_PROCESS_DETACH:
      systemepc::tracer::unload(reserved != nullptr);
      break;
    default:  // thread notifications: nothing to do
      break;
  }
  return TRUE;
}
