// The calling convention of each family, as the public header gives it:
// SYSTEMEPC_CONVENTION_<family> for the list's family column.
#pragma once

#include "entry_points/signatures.h"
#include "systemepc.h"

#define SYSTEMEPC_CONVENTION_plain SYSTEMEPC_STD
#define SYSTEMEPC_CONVENTION_std_ SYSTEMEPC_STD
#define SYSTEMEPC_CONVENTION_c SYSTEMEPC_C

// The pointer type of an entry point of this family and signature, as the
// public header declares it.
#define SYSTEMEPC_POINTER_TYPE(family, signature)              \
  SYSTEMEPC_RESULT_##signature(SYSTEMEPC_CONVENTION_##family*) \
      SYSTEMEPC_PARAMETERS_##signature SYSTEMEPC_NOEXCEPT
