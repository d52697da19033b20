// A piece of text as a message names it: between single quotes, any byte
// outside printable ASCII as \xhh, cut after a number of bytes ("..."
// before the closing quote says so), so that the message stays one
// readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "textnum/shown_byte.h"

namespace systemepc::host {

inline std::string quoted(std::string_view text, std::size_t longest = std::string_view::npos) {
  std::string s(1, '\'');
  for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
    const textnum::shown_byte b = textnum::show_byte(static_cast<unsigned char>(text[i]), false);
    s.append(b.text, b.size);
  }
  if (text.size() > longest) s += "...";
  return s + '\'';
}

}  // namespace systemepc::host
