// The released probe runs wherever the driver loads: it needs no file but the
// C library's own, with the C++ runtime and libgcc linked in, and binds no
// versioned symbol newer than the driver's floor, GLIBC_2.17 (so none of the
// C++ runtime's or libgcc's either).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "elf_file.h"

namespace systemepc::testing {
namespace {

bool from_the_c_library(const std::string& needed) {
  static const std::set<std::string> allowed = {
      "libc.so.6",          "libm.so.6",     "libdl.so.2",           "libpthread.so.0",
      "librt.so.1",         "ld-linux.so.2", "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1",
      "ld-linux-armhf.so.3"};
  return allowed.count(needed) != 0;
}

// "GLIBC_2.17" as (2, 17, 0); any other version name (GLIBCXX_3.4.29,
// CXXABI_1.3, GCC_3.0) as far beyond the floor.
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

TEST(portable_probe, needs_only_the_c_library) {
  const elf_file probe = read_elf(SYSTEMEPC_PROBE);
  ASSERT_TRUE(probe.readable) << SYSTEMEPC_PROBE;
  EXPECT_FALSE(probe.needed.empty());
  for (const std::string& needed : probe.needed)
    EXPECT_TRUE(from_the_c_library(needed)) << "needs " << needed;
}

TEST(portable_probe, binds_no_symbol_newer_than_glibc_2_17) {
  const elf_file probe = read_elf(SYSTEMEPC_PROBE);
  ASSERT_TRUE(probe.readable) << SYSTEMEPC_PROBE;
  EXPECT_FALSE(probe.references.empty());
  for (const elf_reference& r : probe.references) {
    if (r.version.empty()) continue;  // the weak hooks of the toolchain's start files
    EXPECT_LE(glibc_version(r.version), std::make_tuple(2, 17, 0)) << r.name << "@" << r.version;
  }
}

}  // namespace
}  // namespace systemepc::testing
