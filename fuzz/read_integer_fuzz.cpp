// Text-to-integer reading against a reference written another way: an index
// walk over the text with a digit table, wrapping in unsigned arithmetic.
#include <cinttypes>
#include <string>

#include "fuzz_input.h"
#include "textnum/textnum.h"

namespace {

// Traced for "-$1F": sign becomes 2^64 - 1, base 16, value 1 * 16 + 15 = 31, and the product wraps
// to -31. A text without digits gives 0.
std::int64_t reference_read(std::string_view text) {
  static constexpr std::string_view digits = "0123456789abcdef";
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::uint64_t sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = ~std::uint64_t{0};  // -1 modulo 2^64
    ++i;
  }
  std::uint64_t base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  }
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::size_t digit = digits.find(c);
    // A digit too large for the base ends the number just as a foreign character does: "%102"
    // reads as binary 10, so 2.
    if (digit == std::string_view::npos || digit >= base) break;
    value = value * base + digit;
  }
  // Multiplying by all ones negates modulo 2^64, so overlong numbers wrap with no signed overflow.
  return static_cast<std::int64_t>(value * sign);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const systemepc::fuzz::c_text text(input);
  const std::int64_t got = systemepc::textnum::read_integer(text.get());
  // The reference gets the text as cut at the first NUL, not the raw input, so both readers see
  // the same characters.
  const std::int64_t expected = reference_read(std::string_view(text.get(), text.size()));
  if (got != expected) {
    const std::string g = std::to_string(got), e = std::to_string(expected);
    systemepc::fuzz::mismatch("read_integer", input, g.c_str(), e.c_str());
  }
  // Null has no reference text, so its result, 0, is checked directly.
  if (systemepc::textnum::read_integer(nullptr) != 0) {
    systemepc::fuzz::mismatch("read_integer", "(null)", "non-zero", "0");
  }
  return 0;
}
