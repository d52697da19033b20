#include "boundary/result_buffer.h"

#include <cstring>

namespace systemepc::boundary {

const char* result_buffer::store(std::string_view text) noexcept {
  // Every text is one of the library's own, so it always fits; cut rather
  // than overrun if that ever changes.
  const std::size_t length = text.size() < capacity ? text.size() : capacity - 1;
  std::memmove(bytes_, text.data(), length);
  bytes_[length] = '\0';
  return bytes_;
}

}  // namespace systemepc::boundary
