// The tracer as a file: exactly the listed names exported with their
// ordinals in byte order, and only system DLLs imported, as for the driver.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "entry_points/table.h"
#include "pe_exports.h"
#include "traced_library.h"

namespace systemepc::tracer_test {
namespace {

TEST(tracer_file, exports_exactly_the_listed_names_with_ordinals_in_byte_order) {
  const auto table = testing::pe_exports(bin(TRACER_FILE));
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->names.size(), entry_points::count);
  EXPECT_EQ(table->function_count, entry_points::count);
  for (std::size_t i = 0; i < entry_points::count; ++i) {
    EXPECT_EQ(table->names[i], entry_points::all[i].name);
    EXPECT_EQ(table->ordinals[i], i + 1) << table->names[i];
  }
}

TEST(tracer_file, imports_only_kernel32_and_the_c_runtime) {
  const auto imports = testing::pe_imports(bin(TRACER_FILE));
  ASSERT_TRUE(imports.has_value());
  std::set<std::string> imported;
  for (const testing::pe_import& i : *imports) {
    std::string name = i.dll;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    imported.insert(name);
  }
  EXPECT_EQ(imported, (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

}  // namespace
}  // namespace systemepc::tracer_test
