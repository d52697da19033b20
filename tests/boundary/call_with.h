// One call of a bound entry point with arguments chosen for every signature
// (the test support's argument_choice), its result kept as the text it
// answered: null for a call that answers a number.
#pragma once

#include <variant>

#include "argument_choice.h"
#include "host/driver.h"

namespace systemepc::boundary_test {

using host::bound_entry_point;
using loaded_driver = host::driver;
using arguments = testing::argument_choice;

struct result {
  const char* text = nullptr;
};

inline result call_with(const bound_entry_point& e, const arguments& a) {
  const host::value answer = host::call(e, testing::arguments_for(*e.entry, a));
  const auto* text = std::get_if<const char*>(&answer);
  return {text != nullptr ? *text : nullptr};
}

}  // namespace systemepc::boundary_test
