// A driver for the probe's tests on 32-bit Windows whose every entry point
// uses the one convention FAKE_CONVENTION (__cdecl or __stdcall): wrong for
// one family or the other, which --check must tell. Its answers are zeros
// and empty texts; only how its calls leave the stack matters here.
#include "entry_points/signatures.h"

namespace {

struct answer {
  operator int() const { return 0; }
  operator double() const { return 0.0; }
  operator const char*() const { return ""; }
};

}  // namespace

#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                       \
  extern "C" __declspec(dllexport)                                                            \
      SYSTEMEPC_RESULT_##signature_ FAKE_CONVENTION name_ SYSTEMEPC_PARAMETERS_##signature_ { \
    return answer{};                                                                          \
  }
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
