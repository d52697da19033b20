// Calling an entry point found by name through a pointer of its exact type:
// the signature from the entry-point table, the convention from its family.
#pragma once

#include <span>
#include <variant>

#include "entry_points/table.h"

namespace systemepc::probe {

// An argument or result: int, double or a text pointer (null allowed).
using value = std::variant<int, double, const char*>;

// Calls the entry point at address with arguments of its signature's kinds
// (integer: int, real: double, text: const char*). Where the families'
// conventions differ (32-bit Windows) the call goes through a thunk that
// puts the stack back whatever the driver does, and stack_delta, when
// given, receives how the call left it (0: stdcall, minus the argument
// bytes: cdecl).
value invoke(void* address, const entry_points::entry_point& entry,
             std::span<const value> arguments, int* stack_delta = nullptr);

}  // namespace systemepc::probe
