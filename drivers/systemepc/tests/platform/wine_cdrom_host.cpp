// Test host for wine_cdrom_test.sh: checks that the given letter is the
// first CD-ROM drive of the prefix, then loads the library by name and
// moves that drive's door through binary output 0: open, then close.
// Exit codes: 0 done, 1 wrong result, 3 prefix not as expected, 4 library.
#include <windows.h>

#include <cstdio>

#include "systemepc.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: wine_cdrom_host <drive letter>\n");
    return 3;
  }
  const char letter = static_cast<char>(argv[1][0] & ~0x20);  // upper case
  const char root[4] = {letter, ':', '\\', '\0'};
  if (GetDriveTypeA(root) != DRIVE_CDROM) {
    std::printf("%s is not a CD-ROM drive in this prefix\n", root);
    return 3;
  }
  char roots[200] = {};
  GetLogicalDriveStringsA(sizeof roots, roots);
  for (const char* other = roots; *other != '\0' && other[0] < letter; other += 4) {
    if (GetDriveTypeA(other) == DRIVE_CDROM) {
      std::printf("%s is a CD-ROM drive before %s: the door would go there\n", other, root);
      return 3;
    }
  }

  HMODULE library = LoadLibraryA("systemepc.dll");
  if (library == nullptr) {
    std::printf("LoadLibraryA(\"systemepc.dll\") failed: %lu\n", GetLastError());
    return 4;
  }
  const auto csb_entry =
      reinterpret_cast<decltype(&csb)>(reinterpret_cast<void*>(GetProcAddress(library, "csb")));
  if (csb_entry == nullptr) {
    std::printf("no csb in systemepc.dll\n");
    return 4;
  }
  const int opened = csb_entry(0, 1);
  const int closed = csb_entry(0, 0);
  std::printf("csb(0, 1) = %d, csb(0, 0) = %d\n", opened, closed);
  FreeLibrary(library);
  return opened == 1 && closed == 0 ? 0 : 1;
}
