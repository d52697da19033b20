// What the tracer's host tests ask of the OS beyond loading libraries (the
// host library, frame/host): whether a library is loaded, the environment
// the tracer reads at load, the folder of the build's programs and
// libraries.
#pragma once

#include <string>

namespace systemepc::tracer_test {

// Whether the library at path is loaded in this process now.
bool is_loaded(const std::string& path);

// Sets, or with null removes, a variable of this process's environment.
void set_variable(const char* name, const char* value);

// The folder of the build's programs and libraries, with its separator.
std::string bin_folder();

// Whether the OS uses Windows paths.
bool windows();

}  // namespace systemepc::tracer_test
