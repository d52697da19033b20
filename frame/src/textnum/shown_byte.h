// One byte of a text as the frame shows texts wherever it writes them for a
// reader (the trace's notation, the device log, the probe's messages): bytes
// 0x20 to 0x7e as they are, but '"' and '\' as \" and \\ where the text
// stands between double quotes; every other byte as \xhh, in lower case.
#pragma once

#include <cstdint>

namespace systemepc::textnum {

struct shown_byte {
  char text[4];
  std::uint8_t size;
};

constexpr shown_byte show_byte(unsigned char c, bool in_double_quotes = true) noexcept {
  constexpr char hex[] = "0123456789abcdef";
  if (in_double_quotes && (c == '"' || c == '\\')) return {{'\\', static_cast<char>(c)}, 2};
  if (c >= 0x20 && c <= 0x7E) return {{static_cast<char>(c)}, 1};
  return {{'\\', 'x', hex[c >> 4], hex[c & 15]}, 4};
}

}  // namespace systemepc::textnum
