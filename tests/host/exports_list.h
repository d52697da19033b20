// The entry points the library must export, read from the source tree's list.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace systemepc::testing {

inline std::vector<std::string> listed_entry_points(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> names;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

}  // namespace systemepc::testing
