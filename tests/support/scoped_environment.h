// Environment variables set for a test and put back afterwards (POSIX).
#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace systemepc::testing {

// Keeps the named variables as they are when made (set or not) and puts
// them back when it goes.
class scoped_environment {
 public:
  explicit scoped_environment(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const char* value = getenv(name.c_str());
      saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~scoped_environment() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value);
  }
  scoped_environment(const scoped_environment&) = delete;
  scoped_environment& operator=(const scoped_environment&) = delete;

  // Sets the variable, or removes it for no value.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace systemepc::testing
