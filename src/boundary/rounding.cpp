#include "boundary/rounding.h"

#include <cmath>

namespace systemepc::boundary {

std::int32_t round_channel(double x) noexcept {
  const float f = static_cast<float>(x);  // narrowing comes before rounding
  const double r = f > 0.0f ? std::floor(static_cast<double>(f) + 0.5)
                            : std::ceil(static_cast<double>(f) - 0.5);
  // r is integral and exact in single precision; only the int range is left
  // to check (NaN fails both comparisons).
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return static_cast<std::int32_t>(r);
}

}  // namespace systemepc::boundary
