// The frame's core::library_path(): a driver's own file, absolute, however
// the host named it when it loaded the driver, and still so after the host
// has changed its folder. The path driver gives it back through nea.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "host/driver.h"
#include "temporary_folder.h"

namespace systemepc::testing {
namespace {

namespace fs = std::filesystem;

// The driver's whole answer, its pieces joined.
std::string library_path_of(const host::driver& d) {
  std::string path;
  for (int piece = 0; piece < 1000; ++piece) {
    const char* text = std::get<const char*>(d.call("nea", {piece}));
    if (text == nullptr || *text == '\0') break;
    path += text;
  }
  return path;
}

// The folder a test changes to, given back when it ends.
class in_folder {
 public:
  explicit in_folder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  in_folder(const in_folder&) = delete;
  in_folder& operator=(const in_folder&) = delete;
  ~in_folder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(library_path, is_the_file_the_host_loaded_by_its_full_path) {
  const fs::path built = fs::absolute(KIT_PATH_DRIVER);
  host::driver d(built.string());
  ASSERT_TRUE(d.loaded()) << d.error();
  const fs::path answered = library_path_of(d);
  EXPECT_TRUE(answered.is_absolute()) << answered;
  EXPECT_TRUE(fs::equivalent(answered, built)) << answered << " for " << built;
}

// A path relative to the host's folder at the time: the answer is the
// file's absolute path, and stays so after the host leaves that folder.
TEST(library_path, is_absolute_when_the_host_named_the_file_from_its_folder) {
  temporary_folder sandbox("library_path");
  ASSERT_FALSE(sandbox.path().empty());
  const fs::path built = fs::absolute(KIT_PATH_DRIVER);
  fs::create_directory(sandbox.path() / "here");
  const fs::path copy = sandbox.path() / "here" / built.filename();
  fs::copy_file(built, copy);
  host::driver d;
  {
    in_folder there(sandbox.path());
    ASSERT_TRUE(d.open((fs::path("here") / built.filename()).string())) << d.error();
  }
  const fs::path answered = library_path_of(d);
  EXPECT_TRUE(answered.is_absolute()) << answered;
  EXPECT_TRUE(fs::equivalent(answered, copy)) << answered << " for " << copy;
  d.unload();
}

}  // namespace
}  // namespace systemepc::testing
