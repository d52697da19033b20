// The fake driver's way to the real one, through the host library: loaded
// on first use by the path the build gives (on Windows the DLL beside the
// probe, found first), and kept loaded until the process ends, so that the
// fake's own unload never runs the loader from within the loader.
#include "host/library.h"

void* real_entry_point(const char* name) {
  static const systemepc::host::library* const real =
      new systemepc::host::library(FAKE_REAL_DRIVER);
  return real->symbol(name);
}
