// Load and unload on ELF systems: the shared object's constructor and
// destructor run the load steps and release everything.
#include "boundary/library.h"

namespace {

__attribute__((constructor)) void on_load() {
  systemepc::boundary::load();
}

__attribute__((destructor)) void on_unload() { systemepc::boundary::unload(); }

}  // namespace
