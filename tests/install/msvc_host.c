// A host compiled for Microsoft's ABI and linked, by a link.exe-compatible
// linker, to the installed systemepc.lib: the names its calls reference
// (_ea@4, _cea on 32-bit x86) must find the DLL's undecorated exports.
// Without a C runtime (none of Microsoft's is at hand), so the exit status
// tells the result: 0, or the number of the first wrong answer.
#include "systemepc.h"

// The compiler's marker that floating point is used, which the C runtime
// would define.
int _fltused = 0;

static int same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

unsigned long __stdcall host_entry(void* environment) {
  (void)environment;
  if (!same(titre(), "Syst\xe8me PC")) return 1;
  if (!same(ctitre(), "titre dll")) return 2;
  if (stdea(4) != 777 || cea(4) != 777) return 3;
  if (sa(1, 42) != 42 || rsa(1) != 42) return 4;
  if (stdsad(1, 2.5) != 2.5 || rsad(1) != 2.5) return 5;
  if (!same(cebstr("0"), "1.0000000000")) return 6;
  if (!same(stdsbstr("7", "-3"), "-3")) return 7;
  return 0;
}
