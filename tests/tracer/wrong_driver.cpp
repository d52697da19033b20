// A driver for the replay's tests: every entry point forwards to the real
// driver and returns its answer, except three:
//   cnsb(1)         "autre sortie" where the real one names its channel;
//   stdeadouble(x)  -776.0 where the real one answers -777.0 (a channel it
//                   does not define);
//   cea(1)          the uptime plus a second: a clock channel, which the
//                   real driver's description declares moving, so that a
//                   replay with that description compares it by kind only.
// A replay of a trace of the real driver against this one reports exactly
// the calls of the first two. The real driver is loaded on first use, by
// the path the build gives (on Windows the DLL beside this one), and kept
// until the process ends.
#include <bit>
#include <cstdint>
#include <new>
#include <string_view>

#include "entry_points/conventions.h"
#include "host/library.h"

namespace {

void* real_entry_point(const char* name) {
  using systemepc::host::library;
  alignas(library) static unsigned char storage[sizeof(library)];
  static const library* const real = new (storage) library(WRONG_REAL_DRIVER);
  return real->symbol(name);
}

// The real driver's answer, put right or wrong.
template <class R, class... A>
R adjusted(std::string_view, R answer, A...) {
  return answer;
}
const char* adjusted(std::string_view name, const char* answer, int channel) {
  return name == "cnsb" && channel == 1 ? "autre sortie" : answer;
}
double adjusted(std::string_view name, double answer, double) {
  const bool undefined = std::bit_cast<std::uint64_t>(answer) == 0xC088480000000000;  // -777.0
  return name == "stdeadouble" && undefined ? -776.0 : answer;
}
int adjusted(std::string_view name, int answer, int channel) {
  if (name != "cea" || channel != 1) return answer;
  return static_cast<int>(static_cast<unsigned>(answer) + 1000u);
}

template <class Pointer>
auto forwarded(const char* name) {
  return [name](auto... arguments) {
    const auto real = reinterpret_cast<Pointer>(real_entry_point(name));
    return adjusted(name, real(arguments...), arguments...);
  };
}

}  // namespace

#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                       \
  extern "C" SYSTEMEPC_API SYSTEMEPC_RESULT_##signature_ SYSTEMEPC_CONVENTION_##family_ name_ \
      SYSTEMEPC_PARAMETERS_##signature_ noexcept {                                            \
    return forwarded<SYSTEMEPC_POINTER_TYPE(family_, signature_)>(#name_)                     \
        SYSTEMEPC_ARGUMENTS_##signature_;                                                     \
  }
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
