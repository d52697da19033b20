// What an entry point does before its core call: in a serialized driver's
// boundary (compiled with SYSTEMEPC_SERIALIZED=1) it takes the driver's
// lock for the rest of the call; otherwise nothing at all.
#pragma once

#if defined(SYSTEMEPC_SERIALIZED) && SYSTEMEPC_SERIALIZED
#include "boundary/call_lock.h"
#define SYSTEMEPC_SERIALIZED_CALL const ::systemepc::boundary::held_call systemepc_held_call;
#else
#define SYSTEMEPC_SERIALIZED_CALL
#endif
