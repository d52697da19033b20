// One group of trace lines being put together, and the notation of every
// value in them. A value says its own type:
//   i:-777                      an int, in decimal
//   d:0.1/0x3fb999999999999a    a double: the shortest decimal that reads
//                               back to it, then its 64 bits in hex
//   s:"r\xe9sultat 1"  s:null   a text: bytes 0x20-0x7e as they are but for
//                               '"' and '\' (\" and \\), every other byte as
//                               \xhh; a null pointer as null. A text longer
//                               than text_shown bytes ends "+N after the
//                               quote: N more bytes not shown.
// No locale, no C library formatting, no floating-point arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace systemepc::tracer {

class line {
 public:
  static constexpr std::size_t capacity = 8192;
  // The bytes of one text shown in a line; the rest is counted.
  static constexpr std::size_t text_shown = 1024;

  void add(std::string_view text) noexcept;
  void add(char c) noexcept;
  void add_decimal(std::int64_t value) noexcept;
  void add_unsigned(std::uint64_t value) noexcept;
  // Nanoseconds as seconds with nine decimals: 1234567 as "0.001234567".
  void add_seconds(std::uint64_t nanoseconds) noexcept;
  // The shortest decimal alone: "0.1", "nan".
  void add_shortest(double value) noexcept;
  // A text in quotes, escaped as above (null as null, without quotes).
  void add_quoted(const char* text) noexcept;

  void add_integer_value(std::int32_t value) noexcept;
  void add_real_value(double value) noexcept;
  void add_text_value(const char* text) noexcept;

  // Appends another line's text.
  void add(const line& other) noexcept { add(other.view()); }

  std::string_view view() const noexcept { return {text_, size_}; }
  bool empty() const noexcept { return size_ == 0; }
  void clear() noexcept { size_ = 0; }

 private:
  char text_[capacity];
  std::size_t size_ = 0;
};

}  // namespace systemepc::tracer
