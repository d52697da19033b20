// The libraries loaded into hosts' processes, the driver and its tracer,
// load wherever the oldest supported C library runs: they need no file but
// the C library's own, no C++ runtime and no libgcc_s, and no versioned
// C-library symbol newer than GLIBC_2.17.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "driver_under_test.h"
#include "elf_file.h"

namespace systemepc::testing {
namespace {

class portable_library : public ::testing::TestWithParam<std::string> {};

TEST_P(portable_library, needs_only_the_c_library) {
  const elf_file library = read_elf(GetParam());
  ASSERT_TRUE(library.readable) << GetParam();
  EXPECT_FALSE(library.needed.empty());
  for (const std::string& needed : library.needed)
    EXPECT_TRUE(from_the_c_library(needed)) << "needs " << needed;
}

TEST_P(portable_library, binds_no_c_library_symbol_newer_than_2_17) {
  const elf_file library = read_elf(GetParam());
  ASSERT_TRUE(library.readable) << GetParam();
  for (const elf_reference& r : library.references) {
    if (r.version.empty()) continue;  // the weak hooks of the toolchain's start files
    EXPECT_LE(glibc_version(r.version), std::make_tuple(2, 17, 0)) << r.name << "@" << r.version;
  }
}

INSTANTIATE_TEST_SUITE_P(loaded_into_hosts, portable_library,
                         ::testing::Values(driver_path(), std::string(SYSTEMEPC_TRACER)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.index == 0 ? "driver" : "tracer";
                         });

}  // namespace
}  // namespace systemepc::testing
