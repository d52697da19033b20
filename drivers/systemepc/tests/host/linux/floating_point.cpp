#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "floating_point.h"

namespace systemepc::testing {

extern char current_call[256];
extern char trap_report[400];

namespace {

constexpr int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void on_trap(int) {
  (void)!write(2, trap_report, std::strlen(trap_report));
  (void)!write(2, current_call, std::strlen(current_call));
  (void)!write(2, "\n", 1);
  _exit(1);
}

}  // namespace

bool unmask_traps() {
  struct sigaction action {};
  action.sa_handler = on_trap;
  sigaction(SIGFPE, &action, nullptr);
  feclearexcept(FE_ALL_EXCEPT);
  return feenableexcept(traps) != -1 && (fegetexcept() & traps) == traps;
}

void mask_traps() {
  fedisableexcept(FE_ALL_EXCEPT);
  feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace systemepc::testing
