// Real-to-text writing: finite non-zero values against the C library's
// "%.10f" in the C locale; zeros, infinities and NaNs by their fixed texts.
// Every text fits the bound the header states.
#include <cmath>

#include "fuzz_input.h"
#include "textnum/textnum.h"

namespace textnum = systemepc::textnum;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const float value = systemepc::fuzz::float_at_start(data);

  // Exactly the documented room, so that a longer text is an overflow.
  const auto out = std::make_unique<char[]>(textnum::real_text_max + 1);
  const std::size_t length = textnum::write_real(value, out.get());
  char shown[32];
  std::snprintf(shown, sizeof shown, "%a", static_cast<double>(value));
  if (length != std::strlen(out.get()))
    systemepc::fuzz::mismatch("write_real length", shown, out.get(), "its length");

  char expected[96];
  if (std::isnan(value)) {
    std::strcpy(expected, "NaN");
  } else if (std::isinf(value)) {
    std::strcpy(expected, value < 0 ? "-Infinity" : "+Infinity");
  } else if (value == 0.0f) {
    std::strcpy(expected, "0.0000000000");
  } else {
    std::snprintf(expected, sizeof expected, "%.10f", static_cast<double>(value));
  }
  if (std::strcmp(out.get(), expected) != 0)
    systemepc::fuzz::mismatch("write_real", shown, out.get(), expected);
  return 0;
}
