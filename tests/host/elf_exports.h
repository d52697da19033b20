// The names a shared object exports, read from its dynamic symbol table.
#pragma once

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace systemepc::testing {

// Defined global or weak functions and objects of the .dynsym section.
inline std::set<std::string> elf_exports(const std::string& path) {
  // Binary mode keeps the bytes exact, since the offsets read below index straight into this
  // image.
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::set<std::string> names;
  // A file that cannot be opened leaves the image empty, so it gives an empty set here, as does
  // one too short for a header.
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  // Headers and symbols are copied out with memcpy because a char buffer promises no alignment for
  // the ELF structs.
  std::memcpy(&header, image.data(), sizeof header);
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), image.data() + header.e_shoff, sizeof(Elf64_Shdr) * header.e_shnum);
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNSYM) continue;
    // For a dynamic symbol table, sh_link is the index of the section holding its names; st_name
    // is an offset into that section.
    const char* strings = image.data() + sections[section.sh_link].sh_offset;
    for (std::size_t i = 0; i < section.sh_size / sizeof(Elf64_Sym); ++i) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, image.data() + section.sh_offset + i * sizeof symbol, sizeof symbol);
      const unsigned bind = ELF64_ST_BIND(symbol.st_info);
      // An undefined symbol is an import, and local symbols are not visible to other objects.
      if (symbol.st_shndx == SHN_UNDEF ||
          (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE)) {
        continue;
      }
      names.insert(strings + symbol.st_name);
    }
  }
  return names;
}

}  // namespace systemepc::testing
