// The fake driver's way to the real one: systemepc.dll, which lies beside
// the probe and so is found first.
#include <windows.h>

void* real_entry_point(const char* name) {
  static const HMODULE real = LoadLibraryA(FAKE_REAL_DRIVER);
  return real == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(real, name));
}
