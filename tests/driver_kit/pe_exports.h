// The export table of a Windows DLL, read from the file (PE32 or PE32+), so
// that a Linux test can look at a DLL without loading it.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace systemepc::testing {

struct pe_export_table {
  std::string dll_name;
  std::uint32_t function_count = 0;  // every exported address, named or not
  // In table order, each name with its ordinal.
  std::vector<std::string> names;
  std::vector<std::uint32_t> ordinals;
};

// Nothing when the file is not a PE image or has no export table.
inline std::optional<pe_export_table> pe_exports(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> image((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
  auto fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset <= image.size() && size <= image.size() - offset;
  };
  auto u16 = [&](std::uint64_t at) {
    return static_cast<std::uint32_t>(image[at] | image[at + 1] << 8);
  };
  auto u32 = [&](std::uint64_t at) { return u16(at) | u16(at + 2) << 16; };

  if (!fits(0, 0x40) || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
  const std::uint64_t pe = u32(0x3c);
  if (!fits(pe, 24) || std::memcmp(&image[pe], "PE\0\0", 4) != 0) return std::nullopt;
  const std::uint32_t section_count = u16(pe + 6);
  const std::uint64_t optional = pe + 24;
  const std::uint64_t sections = optional + u16(pe + 20);
  if (!fits(optional, 2)) return std::nullopt;
  const std::uint32_t magic = u16(optional);
  const std::uint64_t directories = optional + (magic == 0x20b ? 112 : 96);
  if ((magic != 0x10b && magic != 0x20b) || !fits(directories, 8) ||
      !fits(sections, 40ull * section_count)) {
    return std::nullopt;
  }

  // A relative virtual address as a file offset, through the section holding it.
  auto offset_of = [&](std::uint32_t rva) -> std::optional<std::uint64_t> {
    for (std::uint32_t i = 0; i < section_count; ++i) {
      const std::uint64_t s = sections + 40ull * i;
      const std::uint32_t address = u32(s + 12), raw_size = u32(s + 16), raw = u32(s + 20);
      if (rva >= address && rva - address < raw_size) return raw + (rva - address);
    }
    return std::nullopt;
  };
  auto text_at = [&](std::uint32_t rva) -> std::optional<std::string> {
    const auto at = offset_of(rva);
    if (!at) return std::nullopt;
    std::string s;
    for (std::uint64_t i = *at; i < image.size() && image[i] != 0; ++i) s += char(image[i]);
    return s;
  };

  const auto directory = offset_of(u32(directories));
  if (u32(directories) == 0 || !directory || !fits(*directory, 40)) return std::nullopt;
  pe_export_table table;
  const auto name = text_at(u32(*directory + 12));
  table.dll_name = name.value_or("");
  const std::uint32_t base = u32(*directory + 16);
  table.function_count = u32(*directory + 20);
  const std::uint32_t name_count = u32(*directory + 24);
  const auto names = offset_of(u32(*directory + 32));
  const auto ordinals = offset_of(u32(*directory + 36));
  if (name_count > 0 && (!names || !ordinals || !fits(*names, 4ull * name_count) ||
                         !fits(*ordinals, 2ull * name_count))) {
    return std::nullopt;
  }
  for (std::uint32_t i = 0; i < name_count; ++i) {
    const auto text = text_at(u32(*names + 4ull * i));
    if (!text) return std::nullopt;
    table.names.push_back(*text);
    table.ordinals.push_back(base + u16(*ordinals + 2ull * i));
  }
  return table;
}

}  // namespace systemepc::testing
