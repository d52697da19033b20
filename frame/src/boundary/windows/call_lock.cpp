// The serialized driver's lock, and how its waiters give the processor away.
#include <windows.h>

#include "boundary/call_lock.h"

namespace systemepc::boundary {

namespace {
constinit call_lock lock;
}  // namespace

call_lock& the_call_lock() noexcept { return lock; }

void yield_thread() noexcept {
  // No other thread ready on this processor: a short sleep lets one on
  // another run.
  if (!SwitchToThread()) Sleep(0);
}

}  // namespace systemepc::boundary
