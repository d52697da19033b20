// Load and unload on ELF systems: the shared object's constructor and
// destructor.
#include "systemepc.h"
#include "tracer/os.h"
#include "tracer/settings.h"
#include "tracer/tracer.h"

namespace {

char tracer_path[systemepc::tracer::path_max];

__attribute__((constructor)) void on_load() {
  const void* own = reinterpret_cast<const void*>(&ea);
  if (!systemepc::tracer::os::library_path(own, tracer_path, sizeof tracer_path)) {
    tracer_path[0] = '\0';
  }
  systemepc::tracer::load({SYSTEMEPC_TRACER_NAME, SYSTEMEPC_TRACER_DRIVER_FILE, tracer_path}, own);
}

__attribute__((destructor)) void on_unload() { systemepc::tracer::unload(false); }

}  // namespace
