// The serialized driver's lock, and how its waiters give the processor away.
#include <sched.h>

#include "boundary/call_lock.h"

namespace systemepc::boundary {

namespace {
constinit call_lock lock;
}  // namespace

call_lock& the_call_lock() noexcept { return lock; }

void yield_thread() noexcept { sched_yield(); }

}  // namespace systemepc::boundary
