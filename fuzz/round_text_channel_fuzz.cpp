// Text channel rounding against the C library's nearbyint in the default
// rounding mode (to nearest, ties to even), then the int range.
#include <cfenv>
#include <cmath>
#include <string>

#include "fuzz_input.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const float value = systemepc::fuzz::float_at_start(data);

  const std::int32_t got = systemepc::textnum::round_text_channel(value);
  std::int32_t expected = INT32_MIN;
  if (std::isfinite(value)) {
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (rounded >= -2147483648.0 && rounded <= 2147483647.0)
      expected = static_cast<std::int32_t>(rounded);
  }
  if (got != expected) {
    const std::string g = std::to_string(got), e = std::to_string(expected);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%a", static_cast<double>(value));
    systemepc::fuzz::mismatch("round_text_channel", shown, g.c_str(), e.c_str());
  }
  return 0;
}
