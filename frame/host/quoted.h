// A piece of text as a message names it: between single quotes, any byte
// outside printable ASCII as \xhh, cut after a number of bytes ("..."
// before the closing quote says so), so that the message stays one
// readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace systemepc::host {

inline std::string quoted(std::string_view text, std::size_t longest = std::string_view::npos) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string s(1, '\'');
  for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      s += text[i];
    } else {
      s += "\\x";
      s += hex[b >> 4];
      s += hex[b & 15];
    }
  }
  if (text.size() > longest) s += "...";
  return s + '\'';
}

}  // namespace systemepc::host
