// How the probe calls a driver (the host library's one driver class) and
// shows its answers: every call made through the measured call where the
// families' conventions differ, so that a driver that gets a convention
// wrong cannot take the probe down.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "host/driver.h"

namespace systemepc::probe {

using host::copied_result;
using host::copy_result;
using host::driver;
using host::value;

// Calls a listed name that resolves (check has() first).
value call(const driver& d, std::string_view name, std::initializer_list<value> arguments);
const char* call_text(const driver& d, std::string_view name,
                      std::initializer_list<value> arguments);

// How --call and the reports show a result: ints in decimal, doubles in the
// shortest exact form, texts as UTF-8, a null text as (null).
std::string show(const copied_result& result);

}  // namespace systemepc::probe
