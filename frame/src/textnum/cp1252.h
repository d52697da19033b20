// Windows-1252 texts as UTF-8, for what shows a driver's texts where UTF-8 is
// spoken: a desktop's dialog programs, a terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace systemepc::textnum {

// What the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become: their Latin-1 code point, as Windows' own conversion gives
// them, or U+FFFD, the replacement character.
enum class undefined_byte { latin1, replacement };

// The most UTF-8 bytes one Windows-1252 byte takes.
inline constexpr std::size_t utf8_max_per_byte = 3;

// Writes the UTF-8 form of the text, up to its first NUL, at out (room for
// utf8_max_per_byte bytes per byte of the text) and returns the end; no NUL
// is written.
char* write_utf8(std::string_view cp1252, char* out, undefined_byte undefined) noexcept;

}  // namespace systemepc::textnum
