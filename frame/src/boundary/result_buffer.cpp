#include "boundary/result_buffer.h"

#include <cstring>

namespace systemepc::boundary {

const char* result_buffer::store(std::string_view text) noexcept {
  // memmove: a core operation may hand back text that already lies here.
  const std::size_t length = text.size() < longest_text ? text.size() : longest_text;
  std::memmove(bytes_, text.data(), length);
  bytes_[length] = '\0';
  return bytes_;
}

const char* result_buffer::store_real(float value) noexcept {
  textnum::write_real(value, bytes_);
  return bytes_;
}

const char* result_buffer::store_integer(std::int64_t value) noexcept {
  textnum::write_integer(value, bytes_);
  return bytes_;
}

}  // namespace systemepc::boundary
