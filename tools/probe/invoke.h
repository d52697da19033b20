// Calling an entry point found by name through a pointer of its exact type:
// the signature from the interface table, the convention from its family.
#pragma once

#include <span>
#include <variant>

#include "entry_points/table.h"

namespace systemepc::probe {

// An argument or result: int, double or a text pointer (null allowed).
using value = std::variant<int, double, const char*>;

// Calls the entry point at address with arguments of its signature's kinds
// (integer: int, real: double, text: const char*).
value invoke(void* address, const entry_points::entry_point& entry,
             std::span<const value> arguments);

}  // namespace systemepc::probe
