// The decimal digits of a value below 2^64, most significant first, for
// textnum's writers: no sign, no NUL.
#pragma once

#include <cstdint>

namespace systemepc::textnum {

// Writes the digits at out and returns the end.
inline char* write_digits(std::uint64_t value, char* out) noexcept {
  char reversed[20];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = reversed[--n];
  return out;
}

}  // namespace systemepc::textnum
