// The recording driver's core: each input answers the channel it was given
// (ea, ead, eb), each name operation the channel's digits (0 to 9), and the
// setters keep the channel and the value they got, which the read-backs
// answer: rsa the last sad channel, rsad its value, rsb the last sb channel.
// So a host sees which channel and value every form of a stem reached.
#include <cstdint>
#include <string_view>

#include "core/core.h"

namespace systemepc::core {

namespace {

std::int32_t sad_channel = 0;
double sad_value = 0.0;
std::int32_t sb_channel = 0;

constexpr std::string_view digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

std::string_view digit_of(std::int32_t channel) noexcept {
  return channel >= 0 && channel <= 9 ? digits[channel] : no_name;
}

}  // namespace

void load() noexcept {}
void unload() noexcept {}

std::int32_t ea(std::int32_t channel) noexcept { return channel; }
double ead(std::int32_t channel) noexcept { return channel; }
std::int32_t eb(std::int32_t channel) noexcept { return channel; }

std::int32_t sa(std::int32_t /*channel*/, std::int32_t value) noexcept { return value; }
double sad(std::int32_t channel, double value) noexcept {
  sad_channel = channel;
  sad_value = value;
  return value;
}
std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  sb_channel = channel;
  return value;
}
std::int32_t rsa(std::int32_t /*channel*/) noexcept { return sad_channel; }
double rsad(std::int32_t /*channel*/) noexcept { return sad_value; }
std::int32_t rsb(std::int32_t /*channel*/) noexcept { return sb_channel; }

std::string_view nea(std::int32_t channel) noexcept { return digit_of(channel); }
std::string_view nead(std::int32_t channel) noexcept { return digit_of(channel); }
std::string_view neb(std::int32_t channel) noexcept { return digit_of(channel); }
std::string_view nsa(std::int32_t channel) noexcept { return digit_of(channel); }
std::string_view nsad(std::int32_t channel) noexcept { return digit_of(channel); }
std::string_view nsb(std::int32_t channel) noexcept { return digit_of(channel); }

std::string_view titre() noexcept { return "recording"; }
std::string_view ctitre() noexcept { return "recording"; }
std::string_view detail() noexcept { return "recording"; }
std::string_view cdetail() noexcept { return "recording"; }
std::string_view calibration(const char* /*text*/) noexcept { return "recording"; }

}  // namespace systemepc::core
