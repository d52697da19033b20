// Channel-number rounding: how a double becomes a 32-bit channel number or
// value in the double forms and on real-form analog output 0. Pure, shared.
#pragma once

#include <cstdint>

namespace systemepc::boundary {

// Narrow to single precision, round halves away from zero, convert; NaN,
// infinities and values outside the int range give -2147483648.
std::int32_t round_channel(double x) noexcept;

}  // namespace systemepc::boundary
