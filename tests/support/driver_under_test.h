// The driver these tests load: this build's library by its full path on
// Linux; on Windows the DLL beside the test program, by its bare name, as
// a host finds it.
#pragma once

#include <string>

namespace systemepc::testing {

const std::string& driver_path();

}  // namespace systemepc::testing
