/*
 * Builds trace text in the object's fixed buffer. The typed writers put their prefix and pass the
 * value on to the number or quoting routines, and everything ends in the two basic add overloads,
 * which alone write to the buffer and keep size_ within capacity. Overflow is dropped silently, so
 * a full line may stop in the middle of a value. No terminator is stored; the length comes from
 * view().
 */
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
  // Twenty digits hold the largest 64-bit value; they are filled from the end because the lowest
  // digit comes out first.
  char digits[20];
  int n = 20;
  // 32-bit steps where the value fits: cheaper than 64-bit ones on every target.
  for (; value > 0xFFFFFFFF; value /= 10) digits[--n] = static_cast<char>('0' + value % 10);
  auto small = static_cast<std::uint32_t>(value);
  // Runs at least once, so that zero gives "0".
  do {
    digits[--n] = static_cast<char>('0' + small % 10);
    small /= 10;
  } while (small != 0);
  add(std::string_view(digits + n, static_cast<std::size_t>(20 - n)));
}

void line::add_decimal(std::int64_t value) noexcept {
  if (value < 0) {
    add('-');
    // Negated as unsigned, since the lowest int64 has no positive counterpart.
    add_unsigned(~static_cast<std::uint64_t>(value) + 1);
  } else {
    add_unsigned(static_cast<std::uint64_t>(value));
  }
}

void line::add_seconds(std::uint64_t nanoseconds) noexcept {
  const std::uint64_t seconds = nanoseconds / 1000000000;
  auto rest = static_cast<std::uint32_t>(nanoseconds - seconds * 1000000000);
  add_unsigned(seconds);
  char digits[10];
  digits[0] = '.';
  // Always nine digits, which keeps leading zeros: 5 ns gives ".000000005".
  for (int i = 9; i >= 1; --i) {
    digits[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  add(std::string_view(digits, 10));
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
  // The limit counts source bytes; an escaped one takes up to four characters in the line.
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
  // Nonzero only if the limit ended the loop: a 1030-byte text gets +6.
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
