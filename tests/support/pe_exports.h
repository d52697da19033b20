// The export and import tables of a Windows DLL, read from the file (PE32
// or PE32+), so that a Linux test can look at a DLL without loading it.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace systemepc::testing {

// A PE file's bytes and the way from a relative virtual address to them.
class pe_image {
 public:
  // Nothing when the file is not a PE image.
  static std::optional<pe_image> read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    pe_image pe;
    pe.image_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!pe.fits(0, 0x40) || pe.image_[0] != 'M' || pe.image_[1] != 'Z') return std::nullopt;
    const std::uint64_t header = pe.u32(0x3c);
    if (!pe.fits(header, 24) || std::memcmp(&pe.image_[header], "PE\0\0", 4) != 0)
      return std::nullopt;
    pe.section_count_ = pe.u16(header + 6);
    const std::uint64_t optional = header + 24;
    pe.sections_ = optional + pe.u16(header + 20);
    if (!pe.fits(optional, 2)) return std::nullopt;
    const std::uint32_t magic = pe.u16(optional);
    pe.pe32_plus_ = magic == 0x20b;
    pe.directories_ = optional + (pe.pe32_plus_ ? 112 : 96);
    if ((magic != 0x10b && magic != 0x20b) || !pe.fits(pe.directories_, 16) ||
        !pe.fits(pe.sections_, 40ull * pe.section_count_)) {
      return std::nullopt;
    }
    return pe;
  }

  bool fits(std::uint64_t offset, std::uint64_t size) const {
    return offset <= image_.size() && size <= image_.size() - offset;
  }
  std::uint32_t u16(std::uint64_t at) const {
    return static_cast<std::uint32_t>(image_[at] | image_[at + 1] << 8);
  }
  std::uint32_t u32(std::uint64_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::uint64_t u64(std::uint64_t at) const {
    return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32;
  }
  bool pe32_plus() const { return pe32_plus_; }

  // A relative virtual address as a file offset, through the section holding it.
  std::optional<std::uint64_t> offset_of(std::uint32_t rva) const {
    for (std::uint32_t i = 0; i < section_count_; ++i) {
      const std::uint64_t s = sections_ + 40ull * i;
      const std::uint32_t address = u32(s + 12), raw_size = u32(s + 16), raw = u32(s + 20);
      if (rva >= address && rva - address < raw_size) return raw + (rva - address);
    }
    return std::nullopt;
  }
  std::optional<std::string> text_at(std::uint32_t rva) const {
    const auto at = offset_of(rva);
    if (!at) return std::nullopt;
    std::string s;
    for (std::uint64_t i = *at; i < image_.size() && image_[i] != 0; ++i) s += char(image_[i]);
    return s;
  }
  // The file offset of data directory `index` (0 exports, 1 imports), with
  // at least `size` bytes there; nothing when the image has none.
  std::optional<std::uint64_t> directory(std::uint32_t index, std::uint64_t size) const {
    const std::uint32_t rva = u32(directories_ + 8ull * index);
    const auto at = offset_of(rva);
    if (rva == 0 || !at || !fits(*at, size)) return std::nullopt;
    return at;
  }

 private:
  pe_image() = default;

  std::vector<unsigned char> image_;
  std::uint32_t section_count_ = 0;
  std::uint64_t sections_ = 0;
  std::uint64_t directories_ = 0;
  bool pe32_plus_ = false;
};

struct pe_export_table {
  std::string dll_name;
  std::uint32_t function_count = 0;  // every exported address, named or not
  // In table order, each name with its ordinal.
  std::vector<std::string> names;
  std::vector<std::uint32_t> ordinals;
};

// Nothing when the file is not a PE image or has no export table.
inline std::optional<pe_export_table> pe_exports(const std::string& path) {
  const std::optional<pe_image> pe = pe_image::read(path);
  if (!pe) return std::nullopt;
  const auto directory = pe->directory(0, 40);
  if (!directory) return std::nullopt;
  pe_export_table table;
  const auto name = pe->text_at(pe->u32(*directory + 12));
  table.dll_name = name.value_or("");
  const std::uint32_t base = pe->u32(*directory + 16);
  table.function_count = pe->u32(*directory + 20);
  const std::uint32_t name_count = pe->u32(*directory + 24);
  const auto names = pe->offset_of(pe->u32(*directory + 32));
  const auto ordinals = pe->offset_of(pe->u32(*directory + 36));
  if (name_count > 0 && (!names || !ordinals || !pe->fits(*names, 4ull * name_count) ||
                         !pe->fits(*ordinals, 2ull * name_count))) {
    return std::nullopt;
  }
  for (std::uint32_t i = 0; i < name_count; ++i) {
    const auto text = pe->text_at(pe->u32(*names + 4ull * i));
    if (!text) return std::nullopt;
    table.names.push_back(*text);
    table.ordinals.push_back(base + pe->u16(*ordinals + 2ull * i));
  }
  return table;
}

// One DLL a file imports from, and the functions it imports by name.
struct pe_import {
  std::string dll;
  std::vector<std::string> functions;
};

// In the import table's order; nothing when the file is not a PE image.
inline std::optional<std::vector<pe_import>> pe_imports(const std::string& path) {
  const std::optional<pe_image> pe = pe_image::read(path);
  if (!pe) return std::nullopt;
  std::vector<pe_import> imports;
  const auto directory = pe->directory(1, 20);
  if (!directory) return imports;
  const std::uint64_t thunk_size = pe->pe32_plus() ? 8 : 4;
  const std::uint64_t by_ordinal = std::uint64_t{1} << (8 * thunk_size - 1);
  for (std::uint64_t at = *directory; pe->fits(at, 20) && pe->u32(at + 12) != 0; at += 20) {
    pe_import dll;
    dll.dll = pe->text_at(pe->u32(at + 12)).value_or("");
    // The names' table: OriginalFirstThunk, else FirstThunk as the file holds it.
    const std::uint32_t names = pe->u32(at) != 0 ? pe->u32(at) : pe->u32(at + 16);
    const auto first = pe->offset_of(names);
    for (std::uint64_t thunk = first.value_or(0); first && pe->fits(thunk, thunk_size);
         thunk += thunk_size) {
      const std::uint64_t entry = thunk_size == 8 ? pe->u64(thunk) : pe->u32(thunk);
      if (entry == 0) break;
      if ((entry & by_ordinal) != 0) continue;
      // An IMAGE_IMPORT_BY_NAME: a hint of two bytes, then the name.
      const auto function = pe->text_at(static_cast<std::uint32_t>(entry) + 2);
      if (function) dll.functions.push_back(*function);
    }
    imports.push_back(std::move(dll));
  }
  return imports;
}

}  // namespace systemepc::testing
