#include "tracer/channels.h"

#include <bit>

#include "textnum/rounding.h"
#include "textnum/textnum.h"

namespace systemepc::tracer {

using entry_points::rounding;

namespace {

// Whether x is the channel's number (either zero for channel 0), told from
// the bits: a comparison instruction would trap on a signalling NaN where a
// host unmasks the invalid-operation exception.
bool is_channel_number(double x, std::int32_t channel) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  // An int32 converts to double exactly, in every rounding mode.
  if (bits == std::bit_cast<std::uint64_t>(static_cast<double>(channel))) return true;
  return channel == 0 && (bits << 1) == 0;
}

// A float widened to double on its bits; false for NaN, infinities and
// subnormals, none of which is a channel number.
bool widened(float f, double& out) noexcept {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  const std::uint64_t sign = std::uint64_t{bits >> 31} << 63;
  const std::uint32_t exponent = (bits >> 23) & 0xFF, fraction = bits & 0x7FFFFF;
  if (exponent == 0xFF || (exponent == 0 && fraction != 0)) return false;
  if (exponent == 0) {
    out = std::bit_cast<double>(sign);
  } else {
    out = std::bit_cast<double>(sign | std::uint64_t{exponent - 127 + 1023} << 52 |
                                std::uint64_t{fraction} << 29);
  }
  return true;
}

}  // namespace

channel_reached channel_of(const entry_points::entry_point& e, const value& first) noexcept {
  channel_reached r;
  switch (entry_points::reach_of(e).channel) {
    case rounding::as_given:
      r.channel = first.integer;
      break;
    case rounding::channel:
      r.channel = textnum::round_channel(first.real);
      r.rounded = !is_channel_number(first.real, r.channel);
      break;
    case rounding::text_real_channel: {
      const float read = textnum::read_real(first.text);
      r.channel = textnum::round_text_channel(read);
      double as_double = 0.0;
      r.rounded = !widened(read, as_double) || !is_channel_number(as_double, r.channel);
      break;
    }
    case rounding::text_integer:
      r.channel = textnum::read_integer32(first.text);
      break;
    case rounding::none:
    case rounding::text_real:
    case rounding::text:
      break;
  }
  return r;
}

}  // namespace systemepc::tracer
