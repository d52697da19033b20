// The probe's test drivers with one defect each, in place of the entry
// points the build renames away from the faithful copy; FAKE_DEFECT_<defect>
// chooses:
//   wrong_twin      cea answers what the real cea answers on the next channel;
//   wrong_std_twin  stdea does the same;
//   flaky_twin      cea answers one more than the real cea at its first call
//                   only, as a reading that straddles a clock tick;
//   one_letter_names  nea names every channel "x": its list never ends;
//   clobbered_text  nea answers the real name from a buffer of its own,
//                   which ea overwrites: a text result that a number call
//                   changes.
#include <cstdint>
#include <cstring>

#include "systemepc.h"

void* real_entry_point(const char* name);

namespace {

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(real_entry_point(name));
}

[[maybe_unused]] int next_channel(int channel) {
  return static_cast<int>(static_cast<std::uint32_t>(channel) + 1u);
}

using cdecl_int = int(SYSTEMEPC_C*)(int);
using stdcall_int = int(SYSTEMEPC_STD*)(int);
using stdcall_name = const char*(SYSTEMEPC_STD*)(int);

[[maybe_unused]] char own_name[256];

}  // namespace

#if defined(FAKE_DEFECT_wrong_twin)
extern "C" SYSTEMEPC_API int SYSTEMEPC_C cea(int channel) noexcept {
  return real<cdecl_int>("cea")(next_channel(channel));
}
#elif defined(FAKE_DEFECT_wrong_std_twin)
extern "C" SYSTEMEPC_API int SYSTEMEPC_STD stdea(int channel) noexcept {
  return real<stdcall_int>("stdea")(next_channel(channel));
}
#elif defined(FAKE_DEFECT_flaky_twin)
extern "C" SYSTEMEPC_API int SYSTEMEPC_C cea(int channel) noexcept {
  static bool first = true;
  const int answer = real<cdecl_int>("cea")(channel);
  if (!first) return answer;
  first = false;
  return answer + 1;
}
#elif defined(FAKE_DEFECT_one_letter_names)
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_STD nea(int) noexcept { return "x"; }
#elif defined(FAKE_DEFECT_clobbered_text)
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_STD nea(int channel) noexcept {
  const char* name = real<stdcall_name>("nea")(channel);
  std::strncpy(own_name, name, sizeof own_name - 1);
  return own_name;
}
extern "C" SYSTEMEPC_API int SYSTEMEPC_STD ea(int channel) noexcept {
  own_name[0] = '?';
  return real<stdcall_int>("ea")(channel);
}
#else
#error "FAKE_DEFECT_<defect> names no defect of this file"
#endif
