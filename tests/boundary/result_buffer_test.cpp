// The result buffer's copy of a text in, wherever the text lies: apart from
// the buffer, inside it (a result passed back as an answer), or running into
// it from the bytes before it. Each case against what memmove of the same
// bytes leaves, for every length up to past the longest text.
#include "boundary/result_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using systemepc::boundary::result_buffer;

constexpr std::size_t longest = result_buffer::longest_text;

// A buffer with bytes of known values on both sides of it, so that a text
// can start before it and a copy that strays shows.
struct surrounded {
  char before[160];
  result_buffer buffer;
  char after[32];
};

void fill(char* bytes, std::size_t size, char first) {
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 61);
}

// What a store of `length` bytes from `from` must leave: the bytes as they
// were before the copy, cut at the longest text, then a NUL.
std::string expected(const char* from, std::size_t length) {
  const std::size_t kept = length < longest ? length : longest;
  return std::string(from, kept);
}

TEST(result_buffer, copies_a_text_from_apart_of_every_length) {
  for (std::size_t length = 0; length <= longest + 3; ++length) {
    surrounded s;
    fill(s.after, sizeof s.after, 'a');
    std::string text(length, ' ');
    fill(text.data(), length, '0');
    const char* result = s.buffer.store(std::string_view(text.data(), length));
    EXPECT_EQ(std::string(result), expected(text.data(), length)) << "length " << length;
    std::string after(sizeof s.after, ' ');
    fill(after.data(), after.size(), 'a');
    EXPECT_EQ(std::string(s.after, sizeof s.after), after) << "length " << length;
  }
}

TEST(result_buffer, copies_a_text_that_lies_in_it_already) {
  for (std::size_t offset = 0; offset < longest; offset += 1) {
    for (std::size_t length = 0; offset + length <= longest; length += 1) {
      surrounded s;
      std::string filler(longest, ' ');
      fill(filler.data(), filler.size(), 'A');
      char* inside = const_cast<char*>(s.buffer.store(filler));
      const std::string want = expected(inside + offset, length);
      const char* result = s.buffer.store(std::string_view(inside + offset, length));
      ASSERT_EQ(result, inside);
      ASSERT_EQ(std::string(result), want) << "offset " << offset << ", length " << length;
    }
  }
}

TEST(result_buffer, copies_a_text_that_runs_into_it_from_before) {
  for (std::size_t back = 1; back <= 40; ++back) {
    for (std::size_t length = back + 1; length <= back + longest; ++length) {
      surrounded s;
      std::string filler(longest, ' ');
      fill(filler.data(), filler.size(), 'A');
      char* inside = const_cast<char*>(s.buffer.store(filler));
      fill(s.before, sizeof s.before, 'k');
      const char* from = inside - back;
      ASSERT_GE(from, s.before);  // the bytes before lie right before the buffer
      const std::string want = expected(from, length);
      const char* result = s.buffer.store(std::string_view(from, length));
      ASSERT_EQ(std::string(result), want) << "back " << back << ", length " << length;
    }
  }
}

}  // namespace
