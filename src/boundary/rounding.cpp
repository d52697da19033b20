#include "boundary/rounding.h"

namespace systemepc::boundary {

std::int32_t round_channel(double x) noexcept {
  const float f = static_cast<float>(x);  // narrowing comes before rounding
  // Halves away from zero: floor(f + 0.5) above zero, ceil(f - 0.5) otherwise.
  // Both are exact in double, and truncation toward zero is that floor or
  // ceiling; the bounds keep the result in the int range (NaN fails them).
  const double shifted = f > 0.0f ? static_cast<double>(f) + 0.5 : static_cast<double>(f) - 0.5;
  if (!(shifted > -2147483649.0 && shifted < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(shifted);
}

}  // namespace systemepc::boundary
