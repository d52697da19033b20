// The one place where device I/O goes: each function below marked DEVICE
// is what a real instrument replaces with its own calls (a serial line:
// open(2) and tcsetattr(3) on Linux, CreateFileA and SetCommState on
// Windows; a USB box: its vendor's library). Library code: the C library
// and the OS's own calls only, nothing that throws.
#include "instrument.h"

#include <cmath>
#include <ctime>

namespace instrument {

namespace {

constexpr double pi = 3.14159265358979323846;

}  // namespace

bool open(const char* /*port*/) noexcept {
  // DEVICE: open the port and check that the device answers.
  return true;
}

void close() noexcept {
  // DEVICE: close the port.
}

double temperature() noexcept {
  // DEVICE: ask the device for a reading and wait for its answer.
  return simulated_temperature(static_cast<std::int64_t>(std::time(nullptr)));
}

void set_heater(bool /*on*/) noexcept {
  // DEVICE: send the heater's new state.
}

void set_fan(std::int32_t /*percent*/) noexcept {
  // DEVICE: send the fan's new speed.
}

void calibrate() noexcept {
  // DEVICE: calibrate, and wait until the device says it is done.
}

double simulated_temperature(std::int64_t seconds) noexcept {
  const auto second_of_minute = static_cast<double>(((seconds % 60) + 60) % 60);
  return 20.0 + 5.0 * std::sin(2.0 * pi * second_of_minute / 60.0);
}

}  // namespace instrument
