// The bits of a floating-point value and the value of some bits: what the
// tests compare where an equality of values would hide a sign, a NaN's
// payload or a trap.
#pragma once

#include <bit>
#include <cstdint>

namespace systemepc::testing {

constexpr std::uint64_t bits_of(double value) { return std::bit_cast<std::uint64_t>(value); }
constexpr std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }
constexpr double double_from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }
constexpr float float_from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace systemepc::testing
