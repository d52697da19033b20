// A folder of its own under the system's temporary folder, made when the
// object is and removed with everything in it when it goes.
#pragma once

#include <filesystem>
#include <string>

namespace systemepc::testing {

class temporary_folder {
 public:
  // prefix begins the folder's name (prefix.XXXXXX).
  explicit temporary_folder(const std::string& prefix);
  temporary_folder(const temporary_folder&) = delete;
  temporary_folder& operator=(const temporary_folder&) = delete;
  ~temporary_folder();

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace systemepc::testing
