// The probe's test driver with a null name: the name operation that the
// build names FAKE_NULL_NAME answers a null pointer instead of a text.
#include "systemepc.h"

extern "C" SYSTEMEPC_API const char* SYSTEMEPC_STD FAKE_NULL_NAME(int) noexcept { return nullptr; }
