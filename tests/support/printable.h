// A text as a test failure shows it: bytes outside printable ASCII as \xNN,
// long texts cut after 60 bytes.
#pragma once

#include <cstdio>
#include <string>

inline std::string show(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 60)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (text.size() > 60) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}
