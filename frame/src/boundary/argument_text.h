// A private copy of a host's text argument, taken before anything is
// written, so that a host may pass a previous result string back in.
//
// Each call makes its own copies and gives them up before it returns: on
// the caller's stack up to a bound, in private memory beyond it. Calls share
// nothing here, so even calls that a host makes from several threads at
// once (which the interface does not allow) keep their texts apart, and an
// ordinary call takes no heap block.
#pragma once

#include <cstddef>

#include "boundary/result_buffer.h"

namespace systemepc::boundary {

class argument_text {
 public:
  // Copies the host's text; a null text stays null. Inline: a short text is
  // copied byte by byte up to its NUL, cheaper than the calls of strlen and
  // memcpy for the few bytes of a number.
  [[gnu::always_inline]] explicit argument_text(const char* host_text) noexcept : text_(host_text) {
    if (host_text == nullptr) return;
    for (std::size_t i = 0; i < on_stack; ++i) {
      const char byte = host_text[i];
      local_[i] = byte;
      if (byte == '\0') {
        text_ = local_;
        return;
      }
    }
    copy_long(host_text);
  }
  argument_text(const argument_text&) = delete;
  argument_text& operator=(const argument_text&) = delete;
  [[gnu::always_inline]] ~argument_text() {
    if (block_ != nullptr) release_long();
  }

  // The copy, NUL-terminated, or null.
  const char* text() const noexcept { return text_; }

 private:
  // Texts of fewer bytes stay on the stack: every number a host writes, and
  // every result string passed back.
  static constexpr std::size_t on_stack = 256;
  static_assert(on_stack >= result_buffer::capacity);

  // A text of on_stack bytes or more: a copy in private memory.
  void copy_long(const char* host_text) noexcept;
  void release_long() noexcept;

  const char* text_;
  char* block_ = nullptr;  // private memory for a longer text
  char local_[on_stack];
};

}  // namespace systemepc::boundary
