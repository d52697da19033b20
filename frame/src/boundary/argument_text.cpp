#include "boundary/argument_text.h"

#include <cstring>

#include "memory/memory.h"

namespace systemepc::boundary {

const char* argument_text::copy(const char* host_text) noexcept {
  if (host_text == nullptr) return nullptr;
  const std::size_t size = std::strlen(host_text) + 1;
  if (size > capacity_) {
    free_block();
    block_ = static_cast<char*>(memory::allocate(size < kept_capacity ? kept_capacity : size));
    // Without memory, read the host's text where it is: every entry point
    // reads all of its arguments before it writes a result, so this is safe.
    if (block_ == nullptr) return host_text;
    capacity_ = size < kept_capacity ? kept_capacity : size;
  }
  std::memcpy(block_, host_text, size);
  return block_;
}

void argument_text::done() noexcept {
  if (capacity_ > kept_capacity) free_block();
}

void argument_text::free_block() noexcept {
  memory::release(block_);
  block_ = nullptr;
  capacity_ = 0;
}

}  // namespace systemepc::boundary
