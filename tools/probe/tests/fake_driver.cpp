// A driver for the probe's own tests: every entry point forwards to the real
// driver, except for the one defect a build of it asks for:
//   FAKE_NULL_NAME       nea answers a null pointer instead of a name;
//   FAKE_MISSING_EXPORT  cneb is not exported at all.
// Built without either it is a faithful copy, which --check must pass. The
// decorated variant on Windows is this file linked without --kill-at.
#include <cstdlib>

#include "systemepc.h"

// Has to stay outside the unnamed namespace below, so that its definition can come from another
// source file. The address must belong to the real driver: if it were the forwarder's own export,
// the call would recurse without end.
void* real_entry_point(const char* name);

namespace {
using text = const char*;

// F is the forwarder's own pointer type, so the real function is called with the same parameters,
// result and calling convention that the forwarder itself was declared with.
template <class F>
F real(const char* name) {
  // Looked up afresh on every call; no address is kept here between calls.
  void* address = real_entry_point(name);
  // A missing function therefore shows up when its forwarder is first called, not when the driver
  // is loaded. Throwing would not help, since the forwarders are noexcept and an exception leaving
  // one ends in std::terminate.
  if (address == nullptr) std::abort();  // the real driver is missing: a broken test set-up
  // The cast checks nothing. If a row in the list below states a wrong type or convention, it
  // still compiles, and the call is undefined behaviour.
  return reinterpret_cast<F>(address);
}
}  // namespace

// One name supplies the function, its type and the lookup string: cdetail becomes a function
// returning real<decltype(&cdetail)>("cdetail")(). The decltype operand is not evaluated, so
// naming the function inside its own body does not call it.
#define FORWARD_0(conv, result, name) \
  SYSTEMEPC_API result conv name() noexcept { return real<decltype(&name)>(#name)(); }
// Text goes through as a bare pointer in both directions: a null argument reaches the real driver
// as null, and a returned string is the real driver's own pointer, not a copy.
#define FORWARD_1(conv, result, name, a_type) \
  SYSTEMEPC_API result conv name(a_type a) noexcept { return real<decltype(&name)>(#name)(a); }
// The two types are given separately because they can differ: csad takes an int and then a double,
// while csadouble takes two doubles.
#define FORWARD_2(conv, result, name, a_type, b_type)           \
  SYSTEMEPC_API result conv name(a_type a, b_type b) noexcept { \
    return real<decltype(&name)>(#name)(a, b);                  \
  }

// Rows need no semicolon, as each expands to a whole function definition. Read the convention from
// the row and not from the name: calibration begins with c but uses SYSTEMEPC_STD, while
// ccalibration uses SYSTEMEPC_C. The same goes for types: cead takes an int and returns a double,
// while ceadouble takes a double.
FORWARD_1(SYSTEMEPC_STD, text, calibration, text)
FORWARD_1(SYSTEMEPC_C, text, ccalibration, text)
FORWARD_0(SYSTEMEPC_C, text, cdetail)
FORWARD_1(SYSTEMEPC_C, int, cea, int)
FORWARD_1(SYSTEMEPC_C, double, cead, int)
FORWARD_1(SYSTEMEPC_C, double, ceadouble, double)
FORWARD_1(SYSTEMEPC_C, text, ceadstr, text)
FORWARD_1(SYSTEMEPC_C, int, ceb, int)
FORWARD_1(SYSTEMEPC_C, double, cebdouble, double)
FORWARD_1(SYSTEMEPC_C, text, cebstr, text)
FORWARD_1(SYSTEMEPC_C, text, cnea, int)
FORWARD_1(SYSTEMEPC_C, text, cnead, int)
FORWARD_1(SYSTEMEPC_C, text, cneadouble, double)
FORWARD_1(SYSTEMEPC_C, text, cneadstr, text)
#ifndef FAKE_MISSING_EXPORT
FORWARD_1(SYSTEMEPC_C, text, cneb, int)
#endif
FORWARD_1(SYSTEMEPC_C, text, cnebdouble, double)
FORWARD_1(SYSTEMEPC_C, text, cnebstr, text)
FORWARD_1(SYSTEMEPC_C, text, cnsa, int)
FORWARD_1(SYSTEMEPC_C, text, cnsad, int)
FORWARD_1(SYSTEMEPC_C, text, cnsadouble, double)
FORWARD_1(SYSTEMEPC_C, text, cnsadstr, text)
FORWARD_1(SYSTEMEPC_C, text, cnsb, int)
FORWARD_1(SYSTEMEPC_C, text, cnsbdouble, double)
FORWARD_1(SYSTEMEPC_C, text, cnsbstr, text)
FORWARD_1(SYSTEMEPC_C, int, crsa, int)
FORWARD_1(SYSTEMEPC_C, double, crsad, int)
FORWARD_1(SYSTEMEPC_C, double, crsadouble, double)
FORWARD_1(SYSTEMEPC_C, int, crsb, int)
FORWARD_1(SYSTEMEPC_C, double, crsbdouble, double)
FORWARD_2(SYSTEMEPC_C, int, csa, int, int)
FORWARD_2(SYSTEMEPC_C, double, csad, int, double)
FORWARD_2(SYSTEMEPC_C, double, csadouble, double, double)
FORWARD_2(SYSTEMEPC_C, text, csadstr, text, text)
FORWARD_2(SYSTEMEPC_C, int, csb, int, int)
FORWARD_2(SYSTEMEPC_C, double, csbdouble, double, double)
FORWARD_2(SYSTEMEPC_C, text, csbstr, text, text)
FORWARD_0(SYSTEMEPC_C, text, ctitre)
FORWARD_0(SYSTEMEPC_STD, text, detail)
FORWARD_1(SYSTEMEPC_STD, int, ea, int)
FORWARD_1(SYSTEMEPC_STD, double, ead, int)
FORWARD_1(SYSTEMEPC_STD, double, eadouble, double)
FORWARD_1(SYSTEMEPC_STD, int, eb, int)
FORWARD_1(SYSTEMEPC_STD, double, ebdouble, double)
#ifdef FAKE_NULL_NAME
SYSTEMEPC_API text SYSTEMEPC_STD nea(int) noexcept { return nullptr; }
#else
// The stub above keeps this row's signature and convention, so nea can still be found and called,
// and only its result differs. It never reaches the real driver. The related cnea and stdnea rows
// forward in either build, which confines the defect to one name.
FORWARD_1(SYSTEMEPC_STD, text, nea, int)
#endif
FORWARD_1(SYSTEMEPC_STD, text, nead, int)
FORWARD_1(SYSTEMEPC_STD, text, neadouble, double)
FORWARD_1(SYSTEMEPC_STD, text, neb, int)
FORWARD_1(SYSTEMEPC_STD, text, nebdouble, double)
FORWARD_1(SYSTEMEPC_STD, text, nsa, int)
FORWARD_1(SYSTEMEPC_STD, text, nsad, int)
FORWARD_1(SYSTEMEPC_STD, text, nsadouble, double)
FORWARD_1(SYSTEMEPC_STD, text, nsb, int)
FORWARD_1(SYSTEMEPC_STD, text, nsbdouble, double)
FORWARD_1(SYSTEMEPC_STD, int, rsa, int)
FORWARD_1(SYSTEMEPC_STD, double, rsad, int)
FORWARD_1(SYSTEMEPC_STD, double, rsadouble, double)
FORWARD_1(SYSTEMEPC_STD, int, rsb, int)
FORWARD_1(SYSTEMEPC_STD, double, rsbdouble, double)
FORWARD_2(SYSTEMEPC_STD, int, sa, int, int)
FORWARD_2(SYSTEMEPC_STD, double, sad, int, double)
FORWARD_2(SYSTEMEPC_STD, double, sadouble, double, double)
FORWARD_2(SYSTEMEPC_STD, double, sbdouble, double, double)
FORWARD_1(SYSTEMEPC_STD, text, stdcalibration, text)
FORWARD_0(SYSTEMEPC_STD, text, stddetail)
FORWARD_1(SYSTEMEPC_STD, int, stdea, int)
FORWARD_1(SYSTEMEPC_STD, double, stdead, int)
FORWARD_1(SYSTEMEPC_STD, double, stdeadouble, double)
FORWARD_1(SYSTEMEPC_STD, text, stdeadstr, text)
FORWARD_1(SYSTEMEPC_STD, int, stdeb, int)
FORWARD_1(SYSTEMEPC_STD, double, stdebdouble, double)
FORWARD_1(SYSTEMEPC_STD, text, stdebstr, text)
FORWARD_1(SYSTEMEPC_STD, text, stdnea, int)
FORWARD_1(SYSTEMEPC_STD, text, stdnead, int)
FORWARD_1(SYSTEMEPC_STD, text, stdneadouble, double)
FORWARD_1(SYSTEMEPC_STD, text, stdneadstr, text)
FORWARD_1(SYSTEMEPC_STD, text, stdneb, int)
FORWARD_1(SYSTEMEPC_STD, text, stdnebdouble, double)
FORWARD_1(SYSTEMEPC_STD, text, stdnebstr, text)
FORWARD_1(SYSTEMEPC_STD, text, stdnsa, int)
FORWARD_1(SYSTEMEPC_STD, text, stdnsad, int)
FORWARD_1(SYSTEMEPC_STD, text, stdnsadouble, double)
FORWARD_1(SYSTEMEPC_STD, text, stdnsadstr, text)
FORWARD_1(SYSTEMEPC_STD, text, stdnsb, int)
FORWARD_1(SYSTEMEPC_STD, text, stdnsbdouble, double)
FORWARD_1(SYSTEMEPC_STD, text, stdnsbstr, text)
FORWARD_1(SYSTEMEPC_STD, int, stdrsa, int)
FORWARD_1(SYSTEMEPC_STD, double, stdrsad, int)
FORWARD_1(SYSTEMEPC_STD, double, stdrsadouble, double)
FORWARD_1(SYSTEMEPC_STD, int, stdrsb, int)
FORWARD_1(SYSTEMEPC_STD, double, stdrsbdouble, double)
FORWARD_2(SYSTEMEPC_STD, int, stdsa, int, int)
FORWARD_2(SYSTEMEPC_STD, double, stdsad, int, double)
FORWARD_2(SYSTEMEPC_STD, double, stdsadouble, double, double)
FORWARD_2(SYSTEMEPC_STD, text, stdsadstr, text, text)
FORWARD_2(SYSTEMEPC_STD, int, stdsb, int, int)
FORWARD_2(SYSTEMEPC_STD, double, stdsbdouble, double, double)
FORWARD_2(SYSTEMEPC_STD, text, stdsbstr, text, text)
FORWARD_0(SYSTEMEPC_STD, text, stdtitre)
FORWARD_0(SYSTEMEPC_STD, text, titre)
