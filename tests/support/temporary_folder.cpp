/*
 * Makes a randomly named folder under the system's temporary folder and deletes the tree on
 * destruction. A failure leaves path_ empty, which also tells the destructor to remove nothing.
 */
#include "temporary_folder.h"

#include <random>
#include <system_error>

namespace systemepc::testing {

namespace fs = std::filesystem;

temporary_folder::temporary_folder(const std::string& prefix) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return;
  // A name nobody else has: create_directory fails on one that exists.
  std::random_device seed;
  std::mt19937_64 random(seed());
  constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + ".";
    // sizeof counts the closing NUL: 37 - 1 leaves the 36 usable characters.
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    if (fs::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
    // False without an error means that the name exists already, so another is tried; a real error
    // ends the search.
    if (error) return;
  }
}

temporary_folder::~temporary_folder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace systemepc::testing
