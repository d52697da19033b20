// The texts of the long-texts driver, a driver of the frame whose core
// answers texts longer than a result string holds, and of the tests that
// read its results. Library code includes this too: constants only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace systemepc::boundary_test {

inline constexpr std::size_t longest_text = 1000;

// Printable bytes in a cycle of 94, so that a text cut anywhere shows where.
inline constexpr std::array<char, longest_text> text_bytes = [] {
  std::array<char, longest_text> bytes{};
  for (std::size_t i = 0; i < longest_text; ++i) bytes[i] = static_cast<char>('!' + i % 94);
  return bytes;
}();

// The text of this many bytes (at most longest_text).
constexpr std::string_view text_of(std::size_t length) { return {text_bytes.data(), length}; }

// Every name operation answers channel c with a text of name_lengths[c]
// bytes: around the 127 bytes a result string holds, and far beyond.
inline constexpr std::size_t name_lengths[] = {1, 126, 127, 128, 129, 255, 256, 1000};
inline constexpr std::int32_t named_channels = static_cast<std::int32_t>(std::size(name_lengths));

// The lengths of the identification texts and of the calibration answer.
inline constexpr std::size_t title_length = 128;
inline constexpr std::size_t c_title_length = 200;
inline constexpr std::size_t detail_length = 1000;
inline constexpr std::size_t c_detail_length = 127;
inline constexpr std::size_t calibration_length = 500;

}  // namespace systemepc::boundary_test
