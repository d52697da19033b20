// What a shared object asks of the system where it loads and what it gives,
// read from its dynamic section, dynamic symbol table and symbol versions;
// 32- and 64-bit ELF files of either byte order the build makes.
#pragma once

#include <set>
#include <string>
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

}  // namespace systemepc::testing
