/*
 * Reads a whole ELF file into memory and finds its dynamic tables through the section headers.
 * read_elf checks the magic and picks the 32- or 64-bit layouts for read_class, which collects
 * version names first, because the symbol walk looks them up, and the needed files last. The two
 * functions at the end judge the names found.
 */
#include "elf_file.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace systemepc::testing {

namespace {

// The layouts of one ELF class; the files are read in the build machine's
// byte order, which is the targets' (all little-endian).
struct elf32 {
  using header = Elf32_Ehdr;
  using section = Elf32_Shdr;
  using symbol = Elf32_Sym;
  using dynamic = Elf32_Dyn;
  static unsigned bind(unsigned char info) { return ELF32_ST_BIND(info); }
};
struct elf64 {
  using header = Elf64_Ehdr;
  using section = Elf64_Shdr;
  using symbol = Elf64_Sym;
  using dynamic = Elf64_Dyn;
  static unsigned bind(unsigned char info) { return ELF64_ST_BIND(info); }
};

// The offset is compared first so that the subtraction cannot wrap. memcpy is used because an
// offset in the file need not be aligned for T.
template <class T>
bool copy_at(const std::vector<char>& image, std::size_t offset, T& out) {
  if (offset > image.size() || image.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, image.data() + offset, sizeof(T));
  return true;
}

// A string with no terminator ends with the image; one that starts beyond it is empty.
std::string string_at(const std::vector<char>& image, std::size_t table, std::size_t offset) {
  const std::size_t at = table + offset;
  if (at >= image.size()) return {};
  return std::string(image.data() + at, strnlen(image.data() + at, image.size() - at));
}

// readable is set only at the very end, so a result returned early may hold some symbols but still
// says false.
template <class E>
elf_file read_class(const std::vector<char>& image) {
  elf_file result;
  typename E::header header;
  if (!copy_at(image, 0, header)) return result;
  std::vector<typename E::section> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (!copy_at(image, header.e_shoff + i * sizeof(typename E::section), sections[i]))
      return result;
  }
  const typename E::section* dynsym = nullptr;
  const typename E::section* versym = nullptr;
  const typename E::section* verneed = nullptr;
  const typename E::section* dynamic = nullptr;
  for (const auto& s : sections) {
    if (s.sh_type == SHT_DYNSYM) dynsym = &s;
    if (s.sh_type == SHT_GNU_versym) versym = &s;
    if (s.sh_type == SHT_GNU_verneed) verneed = &s;
    if (s.sh_type == SHT_DYNAMIC) dynamic = &s;
  }
  // The version sections may be absent, which leaves every version empty; these two may not.
  if (dynsym == nullptr || dynamic == nullptr) return result;
  // sh_link is the index of the section that holds the symbols' names.
  const std::size_t strings = sections.at(dynsym->sh_link).sh_offset;

  // Version indices of the needed versions: vna_other -> name.
  std::map<unsigned, std::string> version_names;
  if (verneed != nullptr) {
    std::size_t at = verneed->sh_offset;
    // Each offset counts from the start of its own record: a record at 100 with vn_aux 16 has its
    // first auxiliary entry at 116. A vn_next of zero ends the chain.
    for (;;) {
      Elf32_Verneed need;  // the same layout in both classes
      if (!copy_at(image, at, need)) break;
      std::size_t aux_at = at + need.vn_aux;
      for (unsigned i = 0; i < need.vn_cnt; ++i) {
        Elf32_Vernaux aux;
        if (!copy_at(image, aux_at, aux)) break;
        version_names[aux.vna_other] = string_at(image, strings, aux.vna_name);
        aux_at += aux.vna_next;
      }
      if (need.vn_next == 0) break;
      at += need.vn_next;
    }
  }

  for (std::size_t i = 0; i < dynsym->sh_size / sizeof(typename E::symbol); ++i) {
    typename E::symbol s;
    if (!copy_at(image, dynsym->sh_offset + i * sizeof s, s)) return result;
    if (s.st_name == 0) continue;
    const std::string name = string_at(image, strings, s.st_name);
    const unsigned bind = E::bind(s.st_info);
    // A defined symbol is an export unless its binding is local; only undefined ones go on to the
    // version lookup.
    if (s.st_shndx != SHN_UNDEF) {
      if (bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE)
        result.exported.insert(name);
      continue;
    }
    std::string version;
    if (versym != nullptr) {
      Elf32_Half index = 0;
      if (copy_at(image, versym->sh_offset + i * sizeof index, index)) {
        // The versym table runs parallel to the symbols. Its top bit is the hidden flag, not part
        // of the index: 0x8003 looks up 3. An index not in the map leaves the version empty.
        const auto found = version_names.find(index & 0x7FFF);
        if (found != version_names.end()) version = found->second;
      }
    }
    result.references.push_back({name, version, bind == STB_WEAK});
  }

  const std::size_t dynamic_strings = sections.at(dynamic->sh_link).sh_offset;
  for (std::size_t i = 0; i < dynamic->sh_size / sizeof(typename E::dynamic); ++i) {
    typename E::dynamic d;
    // DT_NULL ends the list even if the section has room for more entries.
    if (!copy_at(image, dynamic->sh_offset + i * sizeof d, d) || d.d_tag == DT_NULL) break;
    if (d.d_tag == DT_NEEDED)
      result.needed.push_back(string_at(image, dynamic_strings, d.d_un.d_val));
  }
  result.readable = true;
  return result;
}

}  // namespace

elf_file read_elf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  // A file that cannot be opened gives an empty image and ends here, as does one too short for the
  // class byte read below.
  if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return {};
  return image[EI_CLASS] == ELFCLASS32 ? read_class<elf32>(image) : read_class<elf64>(image);
}

bool from_the_c_library(const std::string& needed) {
  static const std::set<std::string> allowed = {
      "libc.so.6",          "libm.so.6",     "libdl.so.2",           "libpthread.so.0",
      "librt.so.1",         "ld-linux.so.2", "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1",
      "ld-linux-armhf.so.3"};
  return allowed.count(needed) != 0;
}

// "GLIBC_2.17" gives (2, 17, 0) and "GLIBC_2.2.5" gives (2, 2, 5). A name without the prefix keeps
// the major number 99, which compares above real versions.
std::tuple<int, int, int> glibc_version(const std::string& name) {
  int major = 99, minor = 0, patch = 0;
  if (name.rfind("GLIBC_", 0) == 0) {
    char dot = 0;
    std::istringstream in(name.substr(6));
    in >> major >> dot >> minor;
    if (in >> dot) in >> patch;
    // Running out of text after the minor number also sets fail, but together with eof, and is
    // normal. A failure before the end, as with "GLIBC_PRIVATE", is not a number.
    if (in.fail() && !in.eof()) major = 99;
  }
  return {major, minor, patch};
}

}  // namespace systemepc::testing
