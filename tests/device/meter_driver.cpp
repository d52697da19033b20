// A driver of a network meter built on the frame's layers, as a driver of a
// real instrument is: its configuration (meter_port), a TCP transport with
// deadlines, the device log, textnum's doubles, and the lock. ead(0) asks
// the meter "MEAS?" and reads its answer as a double; the undefined value
// when the meter is not there or answers no number.
#include <cstdint>
#include <string_view>

#include "config/config.h"
#include "core/core.h"
#include "core/null_core.h"
#include "device/device_log.h"
#include "device/transport.h"
#include "textnum/doubles.h"

namespace systemepc::core {

namespace {

device::transport meter;

double measure() noexcept {
  if (!meter.is_open()) {
    std::int64_t port = 0;
    if (!config::integer("meter_port", port) || port <= 0 || port > 65535) return undefined_real;
    const device::network_address address{"127.0.0.1", static_cast<std::uint16_t>(port)};
    if (meter.open(address, 1000) != device::io::ok) return undefined_real;
  }
  meter.discard_input();
  char answer[64];
  std::size_t size = 0;
  double value = 0.0;
  if (meter.write("MEAS?\n", 6, 1000) != device::io::ok ||
      meter.read_line(answer, sizeof answer, size, 1000) != device::io::ok ||
      !textnum::read_double({answer, size}, value)) {
    meter.close();
    return undefined_real;
  }
  return value;
}

}  // namespace

void load() noexcept {}
void unload() noexcept {
  meter.close();
  device::log::close();
}

std::int32_t ea(std::int32_t channel) noexcept { return null::ea(channel); }
double ead(std::int32_t channel) noexcept { return channel == 0 ? measure() : null::ead(channel); }
std::int32_t eb(std::int32_t channel) noexcept { return null::eb(channel); }

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  return null::sa(channel, value);
}
double sad(std::int32_t channel, double value) noexcept { return null::sad(channel, value); }
std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  return null::sb(channel, value);
}
std::int32_t rsa(std::int32_t channel) noexcept { return null::rsa(channel); }
double rsad(std::int32_t channel) noexcept { return null::rsad(channel); }
std::int32_t rsb(std::int32_t channel) noexcept { return null::rsb(channel); }

std::string_view nea(std::int32_t channel) noexcept { return null::nea(channel); }
std::string_view nead(std::int32_t channel) noexcept {
  return channel == 0 ? "meter" : null::nead(channel);
}
std::string_view neb(std::int32_t channel) noexcept { return null::neb(channel); }
std::string_view nsa(std::int32_t channel) noexcept { return null::nsa(channel); }
std::string_view nsad(std::int32_t channel) noexcept { return null::nsad(channel); }
std::string_view nsb(std::int32_t channel) noexcept { return null::nsb(channel); }

std::string_view titre() noexcept { return "network meter"; }
std::string_view ctitre() noexcept { return "network meter"; }
std::string_view detail() noexcept { return "a meter on 127.0.0.1, its port in meter_port"; }
std::string_view cdetail() noexcept { return detail(); }

std::string_view calibration(const char* text) noexcept { return null::calibration(text); }

}  // namespace systemepc::core
