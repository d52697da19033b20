// Text-to-real reading against the C library's strtod in the C locale,
// narrowed to single precision. The three whole words are checked by their
// own rule; the forms that strtod accepts and our reading does not
// (hexadecimal reals, "inf", "infinity", "nan" and "nan(...)" words) are
// left out, since C libraries differ there.
#include <cmath>
#include <cstdio>

#include "fuzz_input.h"
#include "textnum/textnum.h"

namespace {

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

// The forms where C libraries differ and this reader makes its own choice:
// after C white space and a sign, a letter that starts a word for infinity
// or NaN, or a "0x" prefix.
bool open_case(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return true;
  return c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

float narrow(double value) {
  // Rounding to nearest: from 2^128 - 2^103 on, a double becomes an infinity.
  if (std::fabs(value) >= 0x1.ffffffp127) return value > 0 ? INFINITY : -INFINITY;
  return static_cast<float>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const systemepc::fuzz::c_text text(input);
  const std::string_view whole(text.get(), text.size());
  const float got = systemepc::textnum::read_real(text.get());

  float expected;
  if (equals_ignoring_case(whole, "+infinity")) {
    expected = INFINITY;
  } else if (equals_ignoring_case(whole, "-infinity")) {
    expected = -INFINITY;
  } else if (equals_ignoring_case(whole, "nan")) {
    expected = systemepc::fuzz::float_from_bits(0xFFC00000u);
  } else if (open_case(whole)) {
    // Still read without harm, and never as anything but a number.
    if (std::isnan(got)) systemepc::fuzz::mismatch("read_real", input, "NaN", "a number");
    return 0;
  } else {
    expected = narrow(std::strtod(text.get(), nullptr));
  }
  if (systemepc::fuzz::bits_of(got) != systemepc::fuzz::bits_of(expected)) {
    char g[64], e[64];
    std::snprintf(g, sizeof g, "%a (bits %08X)", static_cast<double>(got),
                  systemepc::fuzz::bits_of(got));
    std::snprintf(e, sizeof e, "%a (bits %08X)", static_cast<double>(expected),
                  systemepc::fuzz::bits_of(expected));
    systemepc::fuzz::mismatch("read_real", input, g, e);
  }
  return 0;
}
