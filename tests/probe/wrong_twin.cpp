// The probe's test driver with a wrong twin: cea answers what the real cea
// answers on the next channel, which --check must tell however the
// description declares the inputs.
#include <cstdint>

#include "systemepc.h"

void* real_entry_point(const char* name);

extern "C" SYSTEMEPC_API int SYSTEMEPC_C cea(int channel) noexcept {
  using real_cea = int(SYSTEMEPC_C*)(int);
  const int next = static_cast<int>(static_cast<std::uint32_t>(channel) + 1u);
  return reinterpret_cast<real_cea>(real_entry_point("cea"))(next);
}
