// The released probe runs wherever the driver loads: it needs no file but the
// C library's own, with the C++ runtime and libgcc linked in, and binds no
// versioned symbol newer than the driver's floor, GLIBC_2.17 (so none of the
// C++ runtime's or libgcc's either).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "elf_file.h"

namespace systemepc::testing {
namespace {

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
