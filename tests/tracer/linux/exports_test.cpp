// The tracer as a file: exactly the listed names exported, and nothing
// needed where it loads but the C library's own files and symbols no newer
// than GLIBC_2.17, as for the driver.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>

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

TEST(tracer_file, needs_only_the_c_library_up_to_glibc_2_17) {
  if (SYSTEMEPC_SANITIZED) GTEST_SKIP() << "a sanitizer build brings its own runtime";
  const testing::elf_file tracer = testing::read_elf(bin(TRACER_FILE));
  ASSERT_TRUE(tracer.readable);
  for (const std::string& needed : tracer.needed) {
    EXPECT_TRUE(needed == "libc.so.6" || needed == "libdl.so.2" || needed.rfind("ld-linux", 0) == 0)
        << needed;
  }
  for (const testing::elf_reference& r : tracer.references) {
    if (r.version.empty()) continue;
    int major = 99, minor = 99;
    char dot = 0;
    std::istringstream in(r.version.substr(r.version.rfind("GLIBC_", 0) == 0 ? 6 : 0));
    in >> major >> dot >> minor;
    EXPECT_LE(std::make_tuple(major, minor), std::make_tuple(2, 17)) << r.name << "@" << r.version;
  }
}

}  // namespace
}  // namespace systemepc::tracer_test
