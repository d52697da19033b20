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
  // result string. Inline in every entry point, below.
  [[gnu::always_inline]] const char* store(std::string_view text) noexcept;

  // Writes the number's text (textnum's forms) as the new result string.
  const char* store_real(float value) noexcept;
  const char* store_integer(std::int64_t value) noexcept;

 private:
  // A text of 65 bytes or more, out of line: it would give every entry
  // point a stack frame.
  const char* store_long(const char* from, std::size_t length) noexcept;

  char bytes_[capacity] = {};
};

namespace result_copy {

// n bytes read or written at any address as one value, held in registers.
template <std::size_t n>
struct chunk {
  using type [[gnu::vector_size(n), gnu::aligned(1), gnu::may_alias]] = unsigned char;
};
template <std::size_t n>
using chunk_t = typename chunk<n>::type;

// Copies a text of k·n to 2·k·n bytes as k chunks of n bytes from its start
// and k from its end, overlapping in the middle. Every chunk is read before
// any is written, so the copy is right however the text and the buffer
// overlap, with no test of where either lies.
template <std::size_t n, std::size_t k>
[[gnu::always_inline]] inline void move_ends(char* to, const char* from,
                                             std::size_t length) noexcept {
  chunk_t<n> head[k];
  chunk_t<n> tail[k];
  for (std::size_t i = 0; i < k; ++i) {
    head[i] = *reinterpret_cast<const chunk_t<n>*>(from + i * n);
    tail[i] = *reinterpret_cast<const chunk_t<n>*>(from + length - (k - i) * n);
  }
  for (std::size_t i = 0; i < k; ++i) {
    *reinterpret_cast<chunk_t<n>*>(to + i * n) = head[i];
    *reinterpret_cast<chunk_t<n>*>(to + length - (k - i) * n) = tail[i];
  }
}

// Copies length bytes (at most 64) by the size class of the length, the
// names' (16 to 32 bytes) tested first.
[[gnu::always_inline]] inline void move_text(char* to, const char* from,
                                             std::size_t length) noexcept {
  if (length >= 16) {
    if (length <= 32) [[likely]] {
      move_ends<16, 1>(to, from, length);
    } else {
      move_ends<16, 2>(to, from, length);
    }
  } else if (length >= 8) {
    move_ends<8, 1>(to, from, length);
  } else if (length >= 4) {
    move_ends<4, 1>(to, from, length);
  } else if (length >= 2) {
    move_ends<2, 1>(to, from, length);
  } else if (length == 1) {
    to[0] = from[0];
  }
}

}  // namespace result_copy

// Inline in every entry point, with no call: on some runtimes the C
// library's memmove costs more than the copy of a name.
inline const char* result_buffer::store(std::string_view text) noexcept {
  const std::size_t length = text.size() < longest_text ? text.size() : longest_text;
  if (length > 64) [[unlikely]]
    return store_long(text.data(), length);
  result_copy::move_text(bytes_, text.data(), length);
  bytes_[length] = '\0';
  return bytes_;
}

}  // namespace systemepc::boundary
