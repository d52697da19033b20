#include "floating_point.h"

#include <cstdio>
#include <cstring>

namespace systemepc::testing {

// Set before each call, read by the trap handlers: plain storage only.
char current_call[256] = "(no call yet)";
char trap_report[400] = "floating-point trap\n";

void report_traps(const char* what) {
  std::snprintf(trap_report, sizeof trap_report, "%s: floating-point trap in ", what);
}

void now_calling(const char* call) {
  std::strncpy(current_call, call, sizeof current_call - 1);
  current_call[sizeof current_call - 1] = '\0';
}

}  // namespace systemepc::testing
