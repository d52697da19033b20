// A host program as a user writes one against the installed driver, in C99.
//
// Usage: host LIBRARY
//   Built with SYSTEMEPC_HOST_LINKS, it is linked to the library and checks
//   that the copy it runs with is LIBRARY; otherwise it loads LIBRARY at run
//   time. Either way it checks a few answers of each family and form, and
//   reports each wrong one on standard error (exit 1).

// dladdr, RTLD_NOLOAD and realpath, also under -std=c99.
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "systemepc.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#endif

// The entry points checked, as the host calls them.
struct driver {
  const char*(SYSTEMEPC_STD* titre)(void);
  const char*(SYSTEMEPC_C* ctitre)(void);
  int(SYSTEMEPC_STD* ea)(int);
  int(SYSTEMEPC_C* cea)(int);
  int(SYSTEMEPC_STD* stdea)(int);
  int(SYSTEMEPC_STD* sa)(int, int);
  int(SYSTEMEPC_STD* rsa)(int);
  double(SYSTEMEPC_STD* stdsad)(int, double);
  double(SYSTEMEPC_STD* rsad)(int);
  const char*(SYSTEMEPC_C* cebstr)(const char*);
  const char*(SYSTEMEPC_STD* stdsbstr)(const char*, const char*);
};

static int failures = 0;

static void check_text(const char* call, const char* got, const char* wanted) {
  if (got == NULL || strcmp(got, wanted) != 0) {
    fprintf(stderr, "install host: %s gave \"%s\", wanted \"%s\"\n", call, got ? got : "(null)",
            wanted);
    ++failures;
  }
}

static void check_number(const char* call, double got, double wanted) {
  if (got != wanted) {
    fprintf(stderr, "install host: %s gave %.17g, wanted %.17g\n", call, got, wanted);
    ++failures;
  }
}

#ifdef SYSTEMEPC_HOST_LINKS

static int bind_driver(struct driver* d, const char* library) {
  d->titre = titre;
  d->ctitre = ctitre;
  d->ea = ea;
  d->cea = cea;
  d->stdea = stdea;
  d->sa = sa;
  d->rsa = rsa;
  d->stdsad = stdsad;
  d->rsad = rsad;
  d->cebstr = cebstr;
  d->stdsbstr = stdsbstr;
  // The loader's choice: the installed copy, not one left in a build tree.
#ifdef _WIN32
  char path[MAX_PATH + 1] = {0};
  char wanted[MAX_PATH + 1] = {0};
  HMODULE module = GetModuleHandleA("systemepc.dll");
  if (module == NULL || GetModuleFileNameA(module, path, MAX_PATH) == 0) {
    fprintf(stderr, "install host: systemepc.dll is not loaded\n");
    return 0;
  }
  strncpy(wanted, library, MAX_PATH);
  for (char* c = path; *c; ++c) *c = *c == '/' ? '\\' : *c;
  for (char* c = wanted; *c; ++c) *c = *c == '/' ? '\\' : *c;
  if (lstrcmpiA(path, wanted) != 0) {
#else
  char path[PATH_MAX];
  char wanted[PATH_MAX];
  Dl_info info;
  void* handle = dlopen("libsystemepc.so", RTLD_NOW | RTLD_NOLOAD);
  void* symbol = handle ? dlsym(handle, "titre") : NULL;
  if (symbol == NULL || dladdr(symbol, &info) == 0 || realpath(info.dli_fname, path) == NULL) {
    fprintf(stderr, "install host: libsystemepc.so is not loaded\n");
    return 0;
  }
  if (realpath(library, wanted) == NULL || strcmp(path, wanted) != 0) {
#endif
    fprintf(stderr, "install host: linked to %s, wanted %s\n", path, library);
    return 0;
  }
  return 1;
}

#else

#ifdef _WIN32
typedef HMODULE library_handle;
static library_handle open_library(const char* path) { return LoadLibraryA(path); }
static void* find(library_handle lib, const char* name) { return (void*)GetProcAddress(lib, name); }
#else
typedef void* library_handle;
static library_handle open_library(const char* path) { return dlopen(path, RTLD_NOW); }
static void* find(library_handle lib, const char* name) { return dlsym(lib, name); }
#endif

// Each entry point by its bare name, cast to the type of its member.
#define SYSTEMEPC_HOST_FIND(member)                                  \
  do {                                                               \
    void* found = find(lib, #member);                                \
    if (found == NULL) {                                             \
      fprintf(stderr, "install host: no entry point %s\n", #member); \
      return 0;                                                      \
    }                                                                \
    memcpy(&d->member, &found, sizeof found);                        \
  } while (0)

static int bind_driver(struct driver* d, const char* library) {
  library_handle lib = open_library(library);
  if (lib == NULL) {
    fprintf(stderr, "install host: cannot load %s\n", library);
    return 0;
  }
  SYSTEMEPC_HOST_FIND(titre);
  SYSTEMEPC_HOST_FIND(ctitre);
  SYSTEMEPC_HOST_FIND(ea);
  SYSTEMEPC_HOST_FIND(cea);
  SYSTEMEPC_HOST_FIND(stdea);
  SYSTEMEPC_HOST_FIND(sa);
  SYSTEMEPC_HOST_FIND(rsa);
  SYSTEMEPC_HOST_FIND(stdsad);
  SYSTEMEPC_HOST_FIND(rsad);
  SYSTEMEPC_HOST_FIND(cebstr);
  SYSTEMEPC_HOST_FIND(stdsbstr);
  return 1;
}

#endif

int main(int argc, char** argv) {
  struct driver d;
  if (argc != 2) {
    fprintf(stderr, "usage: host LIBRARY\n");
    return 2;
  }
  if (!bind_driver(&d, argv[1])) return 1;
  check_text("titre()", d.titre(), "Syst\xe8me PC");
  check_text("ctitre()", d.ctitre(), "titre dll");
  check_number("ea(4)", d.ea(4), 777);
  check_number("cea(4)", d.cea(4), 777);
  check_number("stdea(4)", d.stdea(4), 777);
  // Outputs on channel 1 only: channel 0 is the CD tray.
  check_number("sa(1, 42)", d.sa(1, 42), 42);
  check_number("rsa(1)", d.rsa(1), 42);
  check_number("ea(3)", d.ea(3), 42);
  check_number("stdsad(1, 2.5)", d.stdsad(1, 2.5), 2.5);
  check_number("rsad(1)", d.rsad(1), 2.5);
  check_text("cebstr(\"0\")", d.cebstr("0"), "1.0000000000");
  check_text("stdsbstr(\"7\", \"-3\")", d.stdsbstr("7", "-3"), "-3");
  return failures == 0 ? 0 : 1;
}
