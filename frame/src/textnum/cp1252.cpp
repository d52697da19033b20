#include "textnum/cp1252.h"

namespace systemepc::textnum {

namespace {

// The code points of 0x80 to 0x9F; 0 marks the five bytes that have none.
// Every other byte is its own code point (Latin-1).
constexpr char16_t high_bytes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

}  // namespace

char* write_utf8(std::string_view cp1252, char* out, undefined_byte undefined) noexcept {
  for (const char c : cp1252) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    char32_t code = byte;
    if (byte >= 0x80 && byte < 0xA0) {
      code = high_bytes[byte - 0x80];
      if (code == 0) code = undefined == undefined_byte::latin1 ? byte : 0xFFFD;
    }
    if (code < 0x80) {
      *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out++ = static_cast<char>(0xC0 | (code >> 6));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<char>(0xE0 | (code >> 12));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace systemepc::textnum
