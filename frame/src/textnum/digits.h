// The decimal digits of a value below 2^64, most significant first, for
// textnum's writers and the trace notation: no sign, no NUL. Two digits a
// step from a table of pairs, each pair stored in one copy.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace systemepc::textnum {

namespace digit_tables {

// "00" to "99".
struct pairs_of_digits {
  char text[200];
};
constexpr pairs_of_digits make_pairs() noexcept {
  pairs_of_digits p{};
  for (int i = 0; i < 100; ++i) {
    p.text[2 * i] = static_cast<char>('0' + i / 10);
    p.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return p;
}
inline constexpr pairs_of_digits pairs = make_pairs();

inline constexpr std::uint64_t powers_of_ten[20] = {1,
                                                    10,
                                                    100,
                                                    1000,
                                                    10000,
                                                    100000,
                                                    1000000,
                                                    10000000,
                                                    100000000,
                                                    1000000000,
                                                    10000000000,
                                                    100000000000,
                                                    1000000000000,
                                                    10000000000000,
                                                    100000000000000,
                                                    1000000000000000,
                                                    10000000000000000,
                                                    100000000000000000,
                                                    1000000000000000000,
                                                    10000000000000000000u};

}  // namespace digit_tables

// How many digits value has (1 for 0). From the count of bits: 1233 / 4096
// is just above log10(2), so the count is the guess or one more.
inline int digit_count(std::uint64_t value) noexcept {
  const std::uint64_t v = value | 1;
  const int guess = std::bit_width(v) * 1233 >> 12;
  return guess + 1 - (v < digit_tables::powers_of_ten[guess] ? 1 : 0);
}

// Two digits of a value below 100, in one copy: byte by byte, the compiler
// may gather them into a register a shift at a time before storing them.
inline void write_pair(std::uint32_t two, char* out) noexcept {
  std::memcpy(out, digit_tables::pairs.text + 2 * two, 2);
}

// Eight digits of a value below 10^8, leading zeros kept: four pairs, none
// waiting for another.
inline void write_eight(std::uint32_t value, char* out) noexcept {
  const std::uint32_t high = value / 10000, low = value % 10000;
  write_pair(high / 100, out);
  write_pair(high % 100, out + 2);
  write_pair(low / 100, out + 4);
  write_pair(low % 100, out + 6);
}

// Writes value's count digits (count is digit_count(value)) at out, last
// first, and returns the end. From 10^8 on, blocks of eight digits split off
// the end first, so that the divisions of each block do not wait for those
// of the others; then two digits a step.
inline char* write_digits(std::uint64_t value, int count, char* out) noexcept {
  char* const end = out + count;
  char* p = end;
  for (; value >= 100000000; value /= 100000000) {
    p -= 8;
    write_eight(static_cast<std::uint32_t>(value % 100000000), p);
  }
  auto small = static_cast<std::uint32_t>(value);
  for (; small >= 100; small /= 100, p -= 2) write_pair(small % 100, p - 2);
  if (small >= 10) {
    write_pair(small, p - 2);
  } else {
    p[-1] = static_cast<char>('0' + small);
  }
  return end;
}

// Writes the digits at out and returns the end.
inline char* write_digits(std::uint64_t value, char* out) noexcept {
  return write_digits(value, digit_count(value), out);
}

}  // namespace systemepc::textnum
