// The tracer as a file: exactly the listed names exported with their
// ordinals in byte order, and only system DLLs imported, as for the driver.
#include <windows.h>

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
  const testing::temporary_folder folder("systemepc_tracer_test");
  traced tracer(bin(TRACER_FILE), "C:\\nonexistent\\nothing.dll", file_in(folder, "trace.log"));
  ASSERT_TRUE(tracer.loaded());
  HMODULE module = GetModuleHandleA(TRACER_FILE);
  ASSERT_NE(module, nullptr);
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
      base + nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
  std::set<std::string> imported;
  for (; import->Name != 0; ++import) {
    std::string name = reinterpret_cast<const char*>(base + import->Name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    imported.insert(name);
  }
  EXPECT_EQ(imported, (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

}  // namespace
}  // namespace systemepc::tracer_test
