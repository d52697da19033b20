#include "textnum/rounding.h"

#include <bit>

namespace systemepc::textnum {

namespace {

// Rounds the single-precision value with these bits to the nearest integer,
// ties to even. Every float from 2^31 on in magnitude is out of the int
// range (-2^31 itself gives invalid_channel, which is its value).
std::int32_t round_to_even(std::uint32_t bits) noexcept {
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  if (exponent == 0xFF || exponent >= 127 + 31) return invalid_channel;  // also NaN, infinity
  if (exponent < 126) return 0;                                          // below one half
  // value = significand * 2^(exponent - 150), with 1 <= 150 - exponent <= 24
  // for every value from one half to 2^24; above, the value is an integer.
  const std::uint32_t significand = (bits & 0x7FFFFF) | 0x800000;
  std::uint32_t magnitude = 0;
  if (exponent >= 150) {
    magnitude = significand << (exponent - 150);
  } else {
    const std::uint32_t shift = 150 - exponent;
    magnitude = significand >> shift;
    const std::uint32_t rest = significand & ((1u << shift) - 1);
    const std::uint32_t half = 1u << (shift - 1);
    if (rest > half || (rest == half && (magnitude & 1) != 0)) ++magnitude;
  }
  // magnitude < 2^31 here, so the negation stays in range.
  const auto value = static_cast<std::int32_t>(magnitude);
  return (bits >> 31) != 0 ? -value : value;
}
}  // namespace

float narrow(double value) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) {
    // An infinity, or a NaN keeping its top payload bits, quiet.
    const std::uint32_t nan =
        fraction != 0 ? 0x400000 | static_cast<std::uint32_t>(fraction >> 29) : 0;
    return std::bit_cast<float>(sign | 0x7F800000 | nan);
  }
  if (exponent == 0) return std::bit_cast<float>(sign);  // below 2^-1022: a zero
  if (exponent > 1023 + 127) return std::bit_cast<float>(sign | 0x7F800000);

  // value = significand * 2^(exponent - 1075), 53 significant bits. A normal
  // float keeps 24 of them; a subnormal one fewer, down to none.
  const std::uint64_t significand = fraction | (std::uint64_t{1} << 52);
  int float_exponent = exponent - 1023 + 127;  // biased, 1 to 254 for a normal float
  int shift = 29;
  if (float_exponent <= 0) {
    shift += 1 - float_exponent;
    float_exponent = 0;
  }
  if (shift > 54) return std::bit_cast<float>(sign);  // below half the smallest subnormal
  std::uint64_t kept = significand >> shift;
  const std::uint64_t rest = significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  // A carry out of the significand moves into the exponent field by itself
  // (a subnormal becoming the smallest normal, 2^24 becoming the next
  // power), and past the largest float it makes the infinity's bits.
  std::uint32_t result = static_cast<std::uint32_t>(kept);
  if (float_exponent != 0) result += static_cast<std::uint32_t>(float_exponent - 1) << 23;
  if (result >= 0x7F800000) result = 0x7F800000;
  return std::bit_cast<float>(sign | result);
}

// The narrowing and the rounding in one pass over the double's bits: the
// double forms' channels are on the hot path.
std::int32_t round_channel(double value) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto exponent = static_cast<std::uint32_t>(bits >> 52) & 0x7FF;
  if (exponent >= 1023 + 31) return invalid_channel;  // from 2^31 on; also NaN, infinity
  if (exponent < 1021) return 0;                      // below a quarter: narrows below a half
  // To single precision: 24 of the 53 significant bits, ties to even; the
  // value is then kept * 2^(exponent - 1046), kept at most 2^24.
  const std::uint64_t significand =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  std::uint64_t kept = significand >> 29;
  const std::uint64_t rest = significand & ((std::uint64_t{1} << 29) - 1);
  if (rest > (std::uint64_t{1} << 28) || (rest == (std::uint64_t{1} << 28) && (kept & 1) != 0)) {
    ++kept;
  }
  // Then halves away from zero, on the magnitude: floor(v + 1/2).
  std::uint64_t magnitude = 0;
  if (exponent >= 1046) {
    magnitude = kept << (exponent - 1046);
  } else {
    const std::uint32_t shift = 1046 - exponent;  // 1 to 25
    magnitude = (kept + (std::uint64_t{1} << (shift - 1))) >> shift;
  }
  if (magnitude > 0x7FFFFFFF) return invalid_channel;  // 2^31 either way: out of range or INT_MIN
  const auto result = static_cast<std::int32_t>(magnitude);
  return (bits >> 63) != 0 ? -result : result;
}

std::int32_t round_text_channel(float value) noexcept {
  return round_to_even(std::bit_cast<std::uint32_t>(value));
}

}  // namespace systemepc::textnum
