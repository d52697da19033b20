// A driver for the probe's own tests: every entry point forwards to the real
// driver. Built as it is, it is a faithful copy, which --check must pass;
// the build makes its defective copies by renaming one entry point away
// (-D<name>=...), so that it is missing, and for a null answer by adding
// null_name.cpp in its place. The decorated variant on Windows is this file
// linked without --kill-at.
#include <cstdlib>

#include "entry_points/conventions.h"

void* real_entry_point(const char* name);

namespace {

template <class F>
F real(const char* name) {
  void* address = real_entry_point(name);
  if (address == nullptr) std::abort();  // the real driver is missing: a broken test set-up
  return reinterpret_cast<F>(address);
}

}  // namespace

#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                       \
  extern "C" SYSTEMEPC_API SYSTEMEPC_RESULT_##signature_ SYSTEMEPC_CONVENTION_##family_ name_ \
      SYSTEMEPC_PARAMETERS_##signature_ noexcept {                                            \
    return real<SYSTEMEPC_POINTER_TYPE(family_, signature_)>(#name_)                          \
        SYSTEMEPC_ARGUMENTS_##signature_;                                                     \
  }
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
