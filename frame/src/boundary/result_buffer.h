// The result buffer: where every text result lives until the host's next
// call of an entry point that returns text. Calls that return a number
// leave it alone.
//
// One buffer serves every call. A host that calls from several threads at
// once (which the interface does not allow) may read another call's text
// here, but no write goes past the buffer, and its last byte is only ever
// written as a NUL, so a result string always ends inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/core.h"
#include "textnum/textnum.h"

namespace systemepc::boundary {

class result_buffer {
 public:
  // The longest text a result can hold, the core interface's; a core
  // operation's longer text is cut there.
  static constexpr std::size_t longest_text = core::longest_text;
  static constexpr std::size_t capacity = longest_text + 1;
  static_assert(textnum::real_text_max < longest_text && textnum::integer_text_max < longest_text);

  // Copies the text in (cut to longest_text) and returns it as the new
  // result string.
  const char* store(std::string_view text) noexcept;

  // Writes the number's text (textnum's forms) as the new result string.
  const char* store_real(float value) noexcept;
  const char* store_integer(std::int64_t value) noexcept;

 private:
  char bytes_[capacity] = {};
};

}  // namespace systemepc::boundary
