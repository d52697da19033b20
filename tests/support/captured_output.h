// This process's standard output and standard error redirected into files
// while the object lives, to prove that the library prints nothing.
#pragma once

#include <cstdio>
#include <string>

namespace systemepc::testing {

class captured_output {
 public:
  captured_output();
  captured_output(const captured_output&) = delete;
  captured_output& operator=(const captured_output&) = delete;
  ~captured_output() { restore(); }

  // Puts the streams back and answers what was written to both.
  std::string restore();

 private:
  std::FILE* files_[2] = {};
  int saved_[2] = {};
};

}  // namespace systemepc::testing
