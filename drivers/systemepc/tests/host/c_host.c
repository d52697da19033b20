/* A host written in C99: the public header compiles as C, its pointer
 * types call the library with each family's convention, and a few answers
 * come back right. Exit status 0 when all do. */
#include <stdio.h>
#include <string.h>

#include "systemepc.h"

#ifdef _WIN32
#include <windows.h>
static void* open_library(const char* path) { return (void*)LoadLibraryA(path); }
static void* find(void* library, const char* name) {
  FARPROC address = GetProcAddress((HMODULE)library, name);
  void* as_data;
  memcpy(&as_data, &address, sizeof as_data);
  return as_data;
}
#else
#include <dlfcn.h>
static void* open_library(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* find(void* library, const char* name) { return dlsym(library, name); }
#endif

static int failures = 0;

static void expect(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "c_host: %s\n", what);
    ++failures;
  }
}

int main(int argc, char** argv) {
  void* library;
  int(SYSTEMEPC_STD * ea_)(int);
  int(SYSTEMEPC_C * cea_)(int);
  double(SYSTEMEPC_STD * stdsad_)(int, double);
  double(SYSTEMEPC_C * crsad_)(int);
  const char*(SYSTEMEPC_STD * titre_)(void);
  const char*(SYSTEMEPC_C * csbstr_)(const char*, const char*);
  const char*(SYSTEMEPC_STD * stdnebstr_)(const char*);
  if (argc != 2) return 2;
  library = open_library(argv[1]);
  if (library == NULL) {
    fprintf(stderr, "c_host: cannot load %s\n", argv[1]);
    return 2;
  }
  /* A function pointer from a data pointer: what every host of a loaded
   * library does, through memcpy to keep to the letter of C99. */
#define FIND(variable, name)                           \
  do {                                                 \
    void* address = find(library, name);               \
    expect(address != NULL, name " does not resolve"); \
    if (address == NULL) return 1;                     \
    memcpy(&variable, &address, sizeof address);       \
  } while (0)
  FIND(ea_, "ea");
  FIND(cea_, "cea");
  FIND(stdsad_, "stdsad");
  FIND(crsad_, "crsad");
  FIND(titre_, "titre");
  FIND(csbstr_, "csbstr");
  FIND(stdnebstr_, "stdnebstr");
  expect(ea_(4) == 777 && cea_(-1) == 777, "ea, cea of an undefined channel");
  expect(stdsad_(1, 0.25) == 0.25 && crsad_(0) == 0.25, "stdsad then crsad");
  expect(strcmp(titre_(), "Syst\xE8me PC") == 0, "titre");
  expect(strcmp(csbstr_("7", "-3"), "-3") == 0, "csbstr");
  expect(strcmp(stdnebstr_("$1"),
                "entr\xE9"
                "e bin. 1") == 0,
         "stdnebstr");
  return failures == 0 ? 0 : 1;
}
