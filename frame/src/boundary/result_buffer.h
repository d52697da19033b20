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
  // store() copies texts of up to 64 bytes without cutting them.
  static_assert(longest_text >= 64);

  // Copies the text in (cut to longest_text) and returns it as the new
  // result string. Inline in every entry point, below.
  [[gnu::always_inline]] const char* store(std::string_view text) noexcept;

  // Writes the number's text (textnum's forms) as the new result string.
  const char* store_real(float value) noexcept;
  const char* store_integer(std::int64_t value) noexcept;

 private:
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

// Copies length bytes, at most 64: one test for the names' lengths (16 to
// 32 bytes), then the others by their size classes.
[[gnu::always_inline]] inline void move_text(char* to, const char* from,
                                             std::size_t length) noexcept {
  if (length - 16 <= 16) [[likely]] {
    move_ends<16, 1>(to, from, length);
  } else if (length > 32) {
    move_ends<16, 2>(to, from, length);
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

// Copies a text of more than 64 bytes chunk by chunk, each chunk read
// before it is written: forward, the last 16 bytes read first, where to
// lies at or before from or apart from it; backward, the first 16 bytes read
// first, where to lies after from. Few registers, no call and no stack: a
// long text's copy does not cost the entry points a frame.
template <bool forward>
[[gnu::always_inline]] inline void move_long(char* to, const char* from,
                                             std::size_t length) noexcept {
  const std::size_t kept = forward ? length - 16 : 0;
  const chunk_t<16> first_read = *reinterpret_cast<const chunk_t<16>*>(from + kept);
  if (forward) {
    for (std::size_t at = 0; at + 16 <= length; at += 16) {
      *reinterpret_cast<chunk_t<16>*>(to + at) = *reinterpret_cast<const chunk_t<16>*>(from + at);
    }
  } else {
    for (std::size_t at = length - 16; at > 0; at = at > 16 ? at - 16 : 0) {
      *reinterpret_cast<chunk_t<16>*>(to + at) = *reinterpret_cast<const chunk_t<16>*>(from + at);
    }
  }
  *reinterpret_cast<chunk_t<16>*>(to + kept) = first_read;
}

}  // namespace result_copy

// Inline in every entry point, with no call: on some runtimes the C
// library's memmove costs more than the copy of a name.
inline const char* result_buffer::store(std::string_view text) noexcept {
  std::size_t length = text.size();
  const char* from = text.data();
  if (length <= 64) [[likely]] {
    result_copy::move_text(bytes_, from, length);
  } else {
    if (length > longest_text) length = longest_text;
    // A text that runs into the buffer from before it is copied backward.
    const auto start = reinterpret_cast<std::uintptr_t>(from);
    const auto here = reinterpret_cast<std::uintptr_t>(bytes_);
    if (start < here && start + length > here) {
      result_copy::move_long<false>(bytes_, from, length);
    } else {
      result_copy::move_long<true>(bytes_, from, length);
    }
  }
  bytes_[length] = '\0';
  return bytes_;
}

}  // namespace systemepc::boundary
