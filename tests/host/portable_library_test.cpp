// The built library loads wherever the oldest supported C library runs: it
// needs no file but the C library's own, no C++ runtime and no libgcc_s,
// and no versioned C-library symbol newer than GLIBC_2.17.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "driver_under_test.h"
#include "elf_file.h"

namespace systemepc::testing {
namespace {

// The C library's files, as the manylinux policies allow them.
bool from_the_c_library(const std::string& needed) {
  static const std::set<std::string> allowed = {
      "libc.so.6",          "libm.so.6",     "libdl.so.2",           "libpthread.so.0",
      "librt.so.1",         "ld-linux.so.2", "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1",
      "ld-linux-armhf.so.3"};
  return allowed.count(needed) != 0;
}

// "GLIBC_2.17" as (2, 17, 0); other version names as far beyond any floor.
std::tuple<int, int, int> glibc_version(const std::string& name) {
  int major = 99, minor = 0, patch = 0;
  if (name.rfind("GLIBC_", 0) == 0) {
    char dot = 0;
    std::istringstream in(name.substr(6));
    in >> major >> dot >> minor;
    if (in >> dot) in >> patch;
    if (in.fail() && !in.eof()) major = 99;
  }
  return {major, minor, patch};
}

TEST(portable_library, needs_only_the_c_library) {
  const elf_file library = read_elf(driver_path());
  ASSERT_TRUE(library.readable) << driver_path();
  EXPECT_FALSE(library.needed.empty());
  for (const std::string& needed : library.needed)
    EXPECT_TRUE(from_the_c_library(needed)) << "needs " << needed;
}

TEST(portable_library, binds_no_c_library_symbol_newer_than_2_17) {
  const elf_file library = read_elf(driver_path());
  ASSERT_TRUE(library.readable) << driver_path();
  for (const elf_reference& r : library.references) {
    if (r.version.empty()) continue;  // the weak hooks of the toolchain's start files
    EXPECT_LE(glibc_version(r.version), std::make_tuple(2, 17, 0)) << r.name << "@" << r.version;
  }
}

}  // namespace
}  // namespace systemepc::testing
