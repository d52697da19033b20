// The fake driver's way to the real one, through the host library: loaded
// on first use by the path the build gives (on Windows the DLL beside the
// probe, found first), and kept loaded until the process ends, so that the
// fake's own unload never runs the loader from within the loader. Built in
// static storage and never destroyed: no destructor at unload, and no block
// on the heap left over at exit.
#include <new>

#include "host/library.h"

void* real_entry_point(const char* name) {
  using systemepc::host::library;
  alignas(library) static unsigned char storage[sizeof(library)];
  static const library* const real = new (storage) library(FAKE_REAL_DRIVER);
  return real->symbol(name);
}
