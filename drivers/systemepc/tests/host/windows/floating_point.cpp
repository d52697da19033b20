/*
 * Turns the floating-point exceptions on_exception lists into an immediate end of the process: the
 * handler writes trap_report and current_call to standard error and exits with code 1. Traps fire
 * only between unmask_traps and mask_traps, though the handler stays registered afterwards.
 */
#include <windows.h>
#include <float.h>

#include <cstring>

#include "floating_point.h"

namespace systemepc::testing {

extern char current_call[256];
extern char trap_report[400];

namespace {

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
  switch (info->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case 0xC00002B4:  // STATUS_FLOAT_MULTIPLE_FAULTS (SSE)
    case 0xC00002B5:  // STATUS_FLOAT_MULTIPLE_TRAPS
      break;
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
  DWORD written = 0;
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  WriteFile(err, trap_report, static_cast<DWORD>(std::strlen(trap_report)), &written, nullptr);
  WriteFile(err, current_call, static_cast<DWORD>(std::strlen(current_call)), &written, nullptr);
  WriteFile(err, "\n", 1, &written, nullptr);
  ExitProcess(1);
}

}  // namespace

bool unmask_traps() {
  // The static registers the handler once, however often this runs; the 1 puts it ahead of
  // handlers already registered.
  static const PVOID handler = AddVectoredExceptionHandler(1, on_exception);
  (void)handler;
  // A flag still pending would trap as soon as its exception is unmasked.
  _clearfp();
  // Unmasked: invalid, divide by zero, overflow; the x87 and SSE units both.
  _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_DENORMAL, _MCW_EM);
  return true;
}

void mask_traps() {
  _clearfp();
  _controlfp(_MCW_EM, _MCW_EM);
}

}  // namespace systemepc::testing
