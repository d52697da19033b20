// The probe's references to C-library symbols that the build's glibc gives a
// newer default version than the oldest glibc the driver supports. The
// linker sends every reference to such a symbol, the C++ runtime's linked in
// too, to __wrap_<symbol> here (--wrap, set by the CMake file beside this
// folder), and each wrapper reaches the old version: bound to it by the
// .symver directives the build wrote into old_glibc_symbols.h, or done here
// where the symbol is newer than that glibc altogether.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include "old_glibc_symbols.h"

// Declared here: glibc has no header for its start routine.
typedef int (*main_function)(int, char**, char**);
typedef void (*init_function)(int, char**, char**);
int __libc_start_main(main_function main, int argc, char** argv, init_function init,
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end);
// The C++ runtime's test for threads; no header declares it either.
int __pthread_key_create(pthread_key_t* key, void (*destructor)(void*));

// The program's constructors, as the linker lays them out, and the .init
// section's function from the start files.
extern init_function __init_array_start[] __attribute__((visibility("hidden")));
extern init_function __init_array_end[] __attribute__((visibility("hidden")));
extern void _init(void);

// Before glibc 2.34 the start routine runs the program's constructors only
// through the function it is given (the dynamic loader runs the other
// objects' and the program's preinit array); the start files of 2.34 and
// later give none and leave them to the new routine. Given this function,
// the old routine and the new one's compatibility entry both run them once.
static void run_constructors(int argc, char** argv, char** envp) {
  _init();
  const size_t count = (size_t)(__init_array_end - __init_array_start);
  for (size_t i = 0; i < count; ++i) __init_array_start[i](argc, argv, envp);
}

int __wrap___libc_start_main(main_function main, int argc, char** argv, init_function init,
                             void (*fini)(void), void (*rtld_fini)(void), void* stack_end);
int __wrap___libc_start_main(main_function main, int argc, char** argv, init_function init,
                             void (*fini)(void), void (*rtld_fini)(void), void* stack_end) {
  // The destructors need nothing: the dynamic loader runs them in every version.
  return __libc_start_main(main, argc, argv, init != NULL ? init : run_constructors, fini,
                           rtld_fini, stack_end);
}

// Forwarded to the old versions (before glibc 2.34 those of libdl and
// libpthread, which the probe therefore needs).
#define FORWARD(result, name, parameters, arguments) \
  result __wrap_##name parameters;                   \
  result __wrap_##name parameters { return name arguments; }

FORWARD(void*, dlopen, (const char* file, int mode), (file, mode))
FORWARD(void*, dlsym, (void* handle, const char* name), (handle, name))
FORWARD(int, dlclose, (void* handle), (handle))
FORWARD(char*, dlerror, (void), ())
FORWARD(int, dladdr, (const void* address, Dl_info* info), (address, info))
FORWARD(int, dlinfo, (void* handle, int request, void* argument), (handle, request, argument))
FORWARD(int, pthread_once, (pthread_once_t * once, void (*routine)(void)), (once, routine))
FORWARD(int, pthread_key_create, (pthread_key_t * key, void (*destructor)(void*)),
        (key, destructor))
FORWARD(int, __pthread_key_create, (pthread_key_t * key, void (*destructor)(void*)),
        (key, destructor))
FORWARD(int, pthread_key_delete, (pthread_key_t key), (key))
FORWARD(void*, pthread_getspecific, (pthread_key_t key), (key))
FORWARD(int, pthread_setspecific, (pthread_key_t key, const void* value), (key, value))
FORWARD(int, pthread_rwlock_rdlock, (pthread_rwlock_t * lock), (lock))
FORWARD(int, pthread_rwlock_wrlock, (pthread_rwlock_t * lock), (lock))
FORWARD(int, pthread_rwlock_unlock, (pthread_rwlock_t * lock), (lock))

// glibc 2.32 tells the C++ runtime through this byte that the process has
// one thread, so that it may skip atomic operations. Zero always holds: the
// operations stay atomic.
char __wrap___libc_single_threaded = 0;

#ifdef DLFO_STRUCT_HAS_EH_DBASE
// glibc 2.35's lookup of the object holding an address, which the unwinder
// of libgcc uses to find a frame's unwind table: done as older unwinders
// did, through the loaded objects' program headers.
struct object_search {
  uintptr_t address;
  struct dl_find_object* found;
  int matched;
};

static int search_object(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  struct object_search* search = data;
  uintptr_t start = UINTPTR_MAX, end = 0;
  int holds = 0;
  void* unwind_table = NULL;
#if DLFO_STRUCT_HAS_EH_DBASE
  void* data_base = NULL;
#endif
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
    const uintptr_t first = info->dlpi_addr + segment->p_vaddr;
    if (segment->p_type == PT_LOAD) {
      if (first < start) start = first;
      if (first + segment->p_memsz > end) end = first + segment->p_memsz;
      if (search->address >= first && search->address < first + segment->p_memsz) holds = 1;
    } else if (segment->p_type == PT_GNU_EH_FRAME) {
      unwind_table = (void*)first;
    }
#if DLFO_STRUCT_HAS_EH_DBASE
    // The base of data-relative pointers (32-bit x86): the GOT, which
    // DT_PLTGOT holds, relocated in place by glibc there.
    if (segment->p_type == PT_DYNAMIC) {
      for (const ElfW(Dyn)* entry = (const ElfW(Dyn)*)first; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_PLTGOT) {
          data_base = (void*)entry->d_un.d_ptr;
          break;
        }
      }
    }
#endif
  }
  if (!holds) return 0;
  search->found->dlfo_flags = 0;
  search->found->dlfo_map_start = (void*)start;
  search->found->dlfo_map_end = (void*)end;
  search->found->dlfo_link_map = NULL;
  search->found->dlfo_eh_frame = unwind_table;
#if DLFO_STRUCT_HAS_EH_DBASE
  search->found->dlfo_eh_dbase = data_base;
#endif
  search->matched = 1;
  return 1;
}

int __wrap__dl_find_object(void* address, struct dl_find_object* result);
int __wrap__dl_find_object(void* address, struct dl_find_object* result) {
  struct object_search search = {(uintptr_t)address, result, 0};
  dl_iterate_phdr(search_object, &search);
  return search.matched ? 0 : -1;
}
#endif
