#include "tracer/line.h"

#include <bit>
#include <cstring>

#include "tracer/shortest.h"

namespace systemepc::tracer {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

// What does not fit is left out: a line is never longer than its capacity.
void line::add(std::string_view text) noexcept {
  const std::size_t room = capacity - size_;
  const std::size_t n = text.size() < room ? text.size() : room;
  std::memcpy(text_ + size_, text.data(), n);
  size_ += n;
}

void line::add(char c) noexcept {
  if (size_ < capacity) text_[size_++] = c;
}

void line::add_unsigned(std::uint64_t value) noexcept {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) add(digits[--n]);
}

void line::add_decimal(std::int64_t value) noexcept {
  if (value < 0) {
    add('-');
    add_unsigned(~static_cast<std::uint64_t>(value) + 1);
  } else {
    add_unsigned(static_cast<std::uint64_t>(value));
  }
}

void line::add_seconds(std::uint64_t nanoseconds) noexcept {
  add_unsigned(nanoseconds / 1000000000);
  add('.');
  std::uint64_t rest = nanoseconds % 1000000000;
  char digits[9];
  for (int i = 8; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  add(std::string_view(digits, 9));
}

void line::add_shortest(double value) noexcept {
  char text[shortest_text_max + 1];
  add(std::string_view(text, write_shortest(value, text)));
}

void line::add_quoted(const char* text) noexcept {
  if (text == nullptr) {
    add("null");
    return;
  }
  add('"');
  std::size_t i = 0;
  for (; text[i] != 0 && i < text_shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      add('\\');
      add(static_cast<char>(c));
    } else if (c >= 0x20 && c <= 0x7E) {
      add(static_cast<char>(c));
    } else {
      const char escaped[4] = {'\\', 'x', hex_digits[c >> 4], hex_digits[c & 15]};
      add(std::string_view(escaped, 4));
    }
  }
  add('"');
  if (text[i] != 0) {
    add('+');
    add_unsigned(std::strlen(text + i));
  }
}

void line::add_integer_value(std::int32_t value) noexcept {
  add("i:");
  add_decimal(value);
}

void line::add_real_value(double value) noexcept {
  add("d:");
  add_shortest(value);
  add("/0x");
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 60; shift >= 0; shift -= 4) add(hex_digits[(bits >> shift) & 15]);
}

void line::add_text_value(const char* text) noexcept {
  add("s:");
  add_quoted(text);
}

}  // namespace systemepc::tracer
