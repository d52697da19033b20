// What a shared object asks of the system where it loads and what it gives,
// read from its dynamic section, dynamic symbol table and symbol versions;
// 32- and 64-bit ELF files of either byte order the build makes.
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace systemepc::testing {

struct elf_reference {
  std::string name;
  std::string version;  // e.g. "GLIBC_2.17"; empty when unversioned
  bool weak;
};

struct elf_file {
  bool readable = false;
  std::vector<std::string> needed;        // DT_NEEDED, in order
  std::set<std::string> exported;         // defined global and weak symbols
  std::vector<elf_reference> references;  // undefined symbols
};

elf_file read_elf(const std::string& path);

// What may load wherever the oldest supported C library runs, as the tests
// of the files loaded into hosts and of the probe judge it:
// whether a needed file is one of the C library's own (as the manylinux
// policies allow them),
bool from_the_c_library(const std::string& needed);
// and a symbol version as (2, 17, 0) for "GLIBC_2.17", any other version
// name (GLIBCXX_3.4.29, CXXABI_1.3, GCC_3.0) as far beyond any floor.
std::tuple<int, int, int> glibc_version(const std::string& name);

}  // namespace systemepc::testing
