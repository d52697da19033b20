#include "boundary/result_buffer.h"

namespace systemepc::boundary {

const char* result_buffer::store_real(float value) noexcept {
  textnum::write_real(value, bytes_);
  return bytes_;
}

const char* result_buffer::store_integer(std::int64_t value) noexcept {
  textnum::write_integer(value, bytes_);
  return bytes_;
}

}  // namespace systemepc::boundary
