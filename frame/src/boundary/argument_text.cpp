#include "boundary/argument_text.h"

#include <cstring>

#include "memory/memory.h"

namespace systemepc::boundary {

argument_text::argument_text(const char* host_text) noexcept : text_(host_text) {
  if (host_text == nullptr) return;
  const std::size_t length = std::strlen(host_text);
  char* copy = local_;
  if (length >= on_stack) {
    block_ = static_cast<char*>(memory::allocate(length + 1));
    // Without memory, the call reads the host's text where it is: the text
    // is longer than a result string, so no result of the call overwrites
    // it, and the library never writes to a host's text.
    if (block_ == nullptr) return;
    copy = block_;
  }
  std::memcpy(copy, host_text, length);
  // The copy's own NUL where strlen found one, so that it ends there even if
  // the text changed meanwhile (a result string that a racing call rewrote).
  copy[length] = '\0';
  text_ = copy;
}

argument_text::~argument_text() {
  if (block_ != nullptr) memory::release(block_);
}

}  // namespace systemepc::boundary
