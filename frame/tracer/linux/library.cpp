// Load and unload on ELF systems: the shared object's constructor and
// destructor. A child forked from the host goes on with a session of its
// own.
#include <pthread.h>

#include "tracer/os.h"
#include "tracer/settings.h"
#include "tracer/tracer.h"

namespace {

char tracer_path[systemepc::tracer::path_max];

void in_child() { systemepc::tracer::forked(); }

__attribute__((constructor)) void on_load() {
  if (!systemepc::tracer::os::library_path(tracer_path, sizeof tracer_path)) {
    tracer_path[0] = '\0';
  }
  // The tracer's own mark: a function of internal linkage, which no loader
  // binds to another library (an exported name may be bound to a library
  // loaded before into the host's global scope).
  systemepc::tracer::load({SYSTEMEPC_TRACER_NAME, SYSTEMEPC_TRACER_DRIVER_FILE, tracer_path},
                          reinterpret_cast<const void*>(&on_load));
  // Unregistered by the C library when the tracer is unloaded.
  pthread_atfork(nullptr, nullptr, in_child);
}

__attribute__((destructor)) void on_unload() { systemepc::tracer::unload(false); }

}  // namespace
