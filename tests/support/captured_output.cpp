/*
 * Points descriptors 1 and 2 at temporary files, then puts the saved ones back and reads the
 * files, standard output first. A second restore(), such as the destructor's, finds no file and
 * answers an empty text.
 */
#include "captured_output.h"

#include <fcntl.h>
#include <unistd.h>

namespace systemepc::testing {

captured_output::captured_output() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < 2; ++i) {
    files_[i] = std::tmpfile();
    saved_[i] = fcntl(i + 1, F_DUPFD_CLOEXEC, 3);  // kept from the children the tests start
    dup2(fileno(files_[i]), i + 1);
  }
}

std::string captured_output::restore() {
  std::string written;
  if (files_[0] == nullptr) return written;
  // Text still buffered must reach the files before the descriptors change back.
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < 2; ++i) {
    dup2(saved_[i], i + 1);
    close(saved_[i]);
    std::rewind(files_[i]);
    for (int c; (c = std::fgetc(files_[i])) != EOF;) written.push_back(static_cast<char>(c));
    std::fclose(files_[i]);
    files_[i] = nullptr;
  }
  return written;
}

}  // namespace systemepc::testing
