// The floating-point state a host may set before it calls the library: the
// invalid, divide-by-zero and overflow traps unmasked, as Delphi and Free
// Pascal programs run, and the rounding mode. One implementation per OS.
#pragma once

namespace systemepc::testing {

// False where the hardware cannot trap (most ARM cores).
bool unmask_traps();
void mask_traps();

// From the first trap on, prints "<what>: floating-point trap in <call>"
// on standard error, call being the text last given to now_calling(), and
// ends the process with status 1.
void report_traps(const char* what);
void now_calling(const char* call);

}  // namespace systemepc::testing
