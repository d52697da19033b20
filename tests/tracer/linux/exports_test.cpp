// The tracer as a file: exactly the listed names exported, and nothing
// needed where it loads but the C library's own files (its symbols' glibc
// versions are checked with the driver's, tests/host/portable_library_test).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "elf_file.h"
#include "entry_points/table.h"
#include "traced_library.h"

namespace systemepc::tracer_test {
namespace {

TEST(tracer_file, exports_exactly_the_listed_names) {
  const testing::elf_file tracer = testing::read_elf(bin(TRACER_FILE));
  ASSERT_TRUE(tracer.readable);
  std::set<std::string> listed;
  for (const entry_points::entry_point& e : entry_points::all) listed.emplace(e.name);
  EXPECT_EQ(tracer.exported, listed);
}

TEST(tracer_file, needs_only_the_c_librarys_own_files) {
  if (SYSTEMEPC_SANITIZED) GTEST_SKIP() << "a sanitizer build brings its own runtime";
  const testing::elf_file tracer = testing::read_elf(bin(TRACER_FILE));
  ASSERT_TRUE(tracer.readable);
  for (const std::string& needed : tracer.needed) {
    EXPECT_TRUE(needed == "libc.so.6" || needed == "libdl.so.2" || needed.rfind("ld-linux", 0) == 0)
        << needed;
  }
}

}  // namespace
}  // namespace systemepc::tracer_test
