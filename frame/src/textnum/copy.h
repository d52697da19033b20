// The bounded copy of a text into a buffer of the caller's, for library
// code: no allocation, never past the buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace systemepc::textnum {

// Copies text and a NUL into out, a buffer of size bytes (at least one),
// cut to fit; false when it was cut.
inline bool copy_text(std::string_view text, char* out, std::size_t size) noexcept {
  const bool fits = text.size() < size;
  const std::size_t n = fits ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return fits;
}

}  // namespace systemepc::textnum
