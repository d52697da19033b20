/*
 * Runs a child process with fork and exec and gives back its exit status and what it wrote. Both
 * streams go to temporary files, which the parent reads once the child has ended, so a child with
 * much output never waits for a reader.
 */
#include "command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace systemepc::testing {

namespace {

std::string read_and_remove(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return text;
}

}  // namespace

command_result run_command(const std::vector<std::string>& arguments, const std::string& folder,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::string folder_of_temporaries = std::filesystem::temp_directory_path().string();
  std::string out_path = folder_of_temporaries + "/driver_kit_out.XXXXXX";
  std::string err_path = folder_of_temporaries + "/driver_kit_err.XXXXXX";
  // mkstemp writes the name it chose over the XXXXXX, so the paths read back later are the real
  // ones.
  const int out = mkstemp(out_path.data());
  const int err = mkstemp(err_path.data());
  command_result result;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The child reports its own failures as exit statuses: 126 when the folder cannot be entered,
    // 127 when the program cannot be started.
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out);
  close(err);
  int status = 0;
  // A child ended by a signal leaves the status at -1.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  result.out = read_and_remove(out_path);
  result.err = read_and_remove(err_path);
  return result;
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace systemepc::testing
