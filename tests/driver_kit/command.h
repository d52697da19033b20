// Running a program as a user would from a shell: in a folder, with some
// environment variables set, its output captured.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace systemepc::testing {

struct command_result {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs arguments[0] (looked up in PATH) in folder, with the variables of
// environment added to this process's own, and waits for it.
command_result run_command(
    const std::vector<std::string>& arguments, const std::string& folder,
    const std::vector<std::pair<std::string, std::string>>& environment = {});

// Whether a program of this name is in PATH.
bool on_path(const std::string& program);

}  // namespace systemepc::testing
