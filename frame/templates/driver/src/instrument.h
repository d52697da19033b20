// The instrument behind the @NAME@ driver, as its core uses
// it. Here it is a simulation, a thermostat: its temperature follows a sine
// of the clock, and its heater and fan are switched by the driver's
// outputs. instrument.cpp is the one place where device I/O goes.
#pragma once

#include <cstdint>

namespace instrument {

// Opens the device on the port the configuration names ("" when it names
// none); true when the device answers. Called on the driver's first use of
// the instrument, never from load().
bool open(const char* port) noexcept;
// Closes what open() opened; called at unload.
void close() noexcept;

// The temperature now, in degrees Celsius.
double temperature() noexcept;
// Switches the heater on or off.
void set_heater(bool on) noexcept;
// Sets the fan's speed, in percent.
void set_fan(std::int32_t percent) noexcept;
// Calibrates the instrument; returns when it is done.
void calibrate() noexcept;

// The simulation's temperature at a time in whole seconds: 20 degrees plus
// 5 times the sine of the minute's phase. It moves once a second, so that
// two readings taken at once agree.
double simulated_temperature(std::int64_t seconds) noexcept;

}  // namespace instrument
