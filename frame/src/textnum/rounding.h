// Narrowing and roundings of reals, worked out on their bits: no
// floating-point instruction touches the value, so no host's rounding mode
// changes a result and no unmasked floating-point trap can fire, whatever
// the argument (NaN, signalling NaN, infinities, 1e300, subnormals).
#pragma once

#include <cstdint>

namespace systemepc::textnum {

// The smallest int: what every rounding gives for NaN, infinities and values
// outside the int range.
inline constexpr std::int32_t invalid_channel = INT32_MIN;

// To single precision, round to nearest, ties to even; a magnitude too large
// becomes an infinity of its sign, one too small a zero of its sign, a NaN
// stays a NaN (quietened, as the hardware does).
float narrow(double value) noexcept;

// Channel-number rounding, for the double forms and real-form analog output
// 0: narrow to single precision, then round halves away from zero.
std::int32_t round_channel(double value) noexcept;

// Text channel rounding, for the text forms: nearest, ties to even.
std::int32_t round_text_channel(float value) noexcept;

}  // namespace systemepc::textnum
