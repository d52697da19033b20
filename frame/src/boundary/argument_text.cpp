#include "boundary/argument_text.h"

#include <cstring>

#include "memory/memory.h"

namespace systemepc::boundary {

void argument_text::copy_long(const char* host_text) noexcept {
  const std::size_t length = std::strlen(host_text);
  block_ = static_cast<char*>(memory::allocate(length + 1));
  // Without memory, the call reads the host's text where it is: the text is
  // longer than a result string, so no result of the call overwrites it, and
  // the library never writes to a host's text.
  if (block_ == nullptr) return;
  std::memcpy(block_, host_text, length);
  // The copy's own NUL where strlen found one, so that it ends there even if
  // the text changed meanwhile (a result string that a racing call rewrote).
  block_[length] = '\0';
  text_ = block_;
}

void argument_text::release_long() noexcept { memory::release(block_); }

}  // namespace systemepc::boundary
