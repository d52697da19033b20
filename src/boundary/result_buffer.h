// The result buffer: where every text result lives until the host's next
// call of an entry point that returns text. Calls that return a number
// leave it alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace systemepc::boundary {

class result_buffer {
 public:
  // Longer than every text the library returns: its constant texts (at most
  // 57 bytes) and the number texts (at most 51).
  static constexpr std::size_t capacity = 128;

  // Copies the text in and returns it as the new result string.
  const char* store(std::string_view text) noexcept;

  // For writing a result in place: at least capacity bytes.
  char* data() noexcept { return bytes_; }

 private:
  char bytes_[capacity] = {};
};

}  // namespace systemepc::boundary
