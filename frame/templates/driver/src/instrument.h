// The instrument behind the @NAME@ driver, a thermostat on a serial line,
// as its core uses it: a temperature to read, a heater and a fan to switch,
// a calibration. instrument.cpp is the one place where device I/O goes: it
// speaks the instrument's line protocol (README.md) through the frame's
// transport. As generated, the instrument is the simulator of the tests
// (tests/simulator.py).
#pragma once

#include <cstdint>

#include "device/transport.h"

namespace instrument {

// How to reach the device, from the configuration (@NAME@.conf).
struct settings {
  char port[256] = {};              // "" when none is configured
  std::uint32_t speed = 9600;       // the line's speed, in baud
  std::uint32_t deadline_ms = 500;  // the longest wait for an answer
  std::int64_t retry_seconds = 2;   // the back-off after the device failed to answer
};

// The device: its connection, and what the reconnects need. A device that
// does not answer in time is closed, and tried again only when the back-off
// has passed: until then every call answers at once, as one that failed.
struct device {
  settings how;
  systemepc::device::transport line;
  bool answering = false;      // the last exchange got an answer
  bool failed = false;         // an exchange failed ...
  std::int64_t failed_at = 0;  // ... at this time, in seconds
  // The outputs as last set, sent again when the device comes back.
  bool heater = false;
  std::int32_t fan = 0;
};

// The settings the configuration gives (defaults where it is silent).
void read_settings(settings& how) noexcept;
// Closes the connection; called at unload.
void close(device& d) noexcept;

// The temperature now, in degrees Celsius; false when the device does not answer one.
bool temperature(device& d, double& celsius) noexcept;
// Switches the heater on or off; false when the device does not confirm.
bool set_heater(device& d, bool on) noexcept;
// Sets the fan's speed, in percent; false when the device does not confirm.
bool set_fan(device& d, std::int32_t percent) noexcept;
// Calibrates the instrument; returns when it is done, false when it failed.
bool calibrate(device& d) noexcept;

}  // namespace instrument
