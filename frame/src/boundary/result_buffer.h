// The result buffer: where every text result lives until the host's next
// call of an entry point that returns text. Calls that return a number
// leave it alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "textnum/textnum.h"

namespace systemepc::boundary {

class result_buffer {
 public:
  static constexpr std::size_t capacity = 128;
  // The longest text a result can hold; a core operation's longer text is
  // cut there (a driver's own texts are checked against it when it builds).
  static constexpr std::size_t longest_text = capacity - 1;
  static_assert(textnum::real_text_max <= longest_text &&
                textnum::integer_text_max <= longest_text);

  // Copies the text in (cut to longest_text) and returns it as the new
  // result string.
  const char* store(std::string_view text) noexcept;

  // For writing a number's text in place: capacity bytes.
  char* data() noexcept { return bytes_; }

 private:
  char bytes_[capacity] = {};
};

}  // namespace systemepc::boundary
