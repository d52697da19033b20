// The @NAME@ driver's core: the operations behind the frame's 99 exports
// (core/core.h), on the instrument of instrument.h, a thermostat on a serial
// line (as generated, the simulator of tests/simulator.py):
//   analog input 0 (ea, ead)   the temperature, in degrees Celsius
//   binary input 0 (eb)        the alarm: the temperature above the setpoint
//   analog output 0 (sa)       the fan's speed, in percent
//   real output 0 (sad)        the setpoint, in degrees Celsius
//   binary output 0 (sb)       the heater, on (non-zero) or off
// Each output keeps the value last set, which its read-back (rsa, rsad,
// rsb) answers. The configuration, @NAME@.conf beside the library (or
// /etc/@NAME@.conf), names the instrument's port, speed and deadline.
//
// The frame calls these one at a time, between load and unload: the driver
// is SERIALIZED (CMakeLists.txt), so the frame holds its lock across each
// call even when a host's threads overlap, and a dialogue with the device is
// never interleaved. None can fail: a channel an operation does not define, or an
// instrument that does not answer, gives the fixed answers of core/core.h.
// This is library code, built without exceptions and linked without the
// C++ runtime: no std::string, std::vector, new or iostreams (placement new
// is fine); memory/memory.h gives the driver's private memory. A text is
// Windows-1252 in constant or static storage, at most core::longest_text
// bytes: the frame copies it into the host's result string at once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "config/config.h"
#include "core/core.h"
#include "instrument.h"
#include "textnum/rounding.h"

namespace systemepc::core {

namespace {

// Every named channel, one row each: the name list it is in and its name,
// in channel order within each list (a list's first row is its channel 0;
// the frame's hosts read a list up to its first empty name). Names are
// Windows-1252 bytes: "\xB0" is the degree sign, "\xE9" is é; a literal
// ends after an escape that a letter or digit would continue ("\xB0" "C").
enum class list { nea, nead, neb, nsa, nsad, nsb };
struct named_channel {
  list in;
  std::string_view name;
};
// A table, one row a line:
// clang-format off
constexpr named_channel channels[] = {
    {list::nea,  "temperature (\xB0" "C)"},
    {list::nead, "temperature (\xB0" "C)"},
    {list::neb,  "alarm (temperature above the setpoint)"},
    {list::nsa,  "fan (%)"},
    {list::nsad, "setpoint (\xB0" "C)"},
    {list::nsb,  "heater"},
};
// clang-format on

constexpr bool names_fit() {
  for (const named_channel& c : channels) {
    if (c.name.empty() || c.name.size() > longest_text) return false;
  }
  return true;
}
static_assert(names_fit(), "a name is empty or longer than a result string holds");

std::string_view name_of(list in, std::int32_t channel) noexcept {
  std::int32_t number = 0;
  for (const named_channel& c : channels) {
    if (c.in != in) continue;
    if (number == channel) return c.name;
    ++number;
  }
  return no_name;
}

constexpr std::string_view title_text = "@NAME@";
constexpr std::string_view calibration_answer = "calibrated";
static_assert(calibration_answer.size() <= longest_text);
static_assert(title_text.size() <= longest_text);

// What a read-back answers for a channel without an output.
constexpr std::int32_t nothing_stored = 0;
constexpr double nothing_stored_real = 0.0;

// The driver's state, built at load in storage of its own and destroyed at
// unload: it exists exactly while the library is loaded, is built after the
// frame's private memory is ready, and needs no constructor run by the C++
// runtime. The configuration and the instrument are taken up on first use.
struct state {
  std::int32_t fan = 0;
  double setpoint = 25.0;
  std::int32_t heater = 0;
  bool configured = false;  // the configuration read
  instrument::device device;
  // The detail text, written when it is asked for.
  char detail[longest_text + 1] = {};
  std::size_t detail_length = 0;
};
alignas(state) unsigned char storage[sizeof(state)];
state* the_state = nullptr;

// The instrument, as the configuration names it, read on first use
// (load() must not block, and reading a file may). The device is opened by
// the first call that needs it, and again after a back-off when it stops
// answering (instrument.cpp).
instrument::device& device() noexcept {
  state& s = *the_state;
  if (!s.configured) {
    s.configured = true;
    instrument::read_settings(s.device.how);
  }
  return s.device;
}

// The temperature, or false when the instrument does not answer one.
bool temperature(double& celsius) noexcept { return instrument::temperature(device(), celsius); }

// The detail text: whether the device answers, its port, and what is wrong
// with the configuration, if anything.
void write_detail(state& s) noexcept {
  s.detail_length = 0;
  auto add = [&](std::string_view text) {
    const std::size_t room = sizeof s.detail - 1 - s.detail_length;
    const std::size_t length = text.size() < room ? text.size() : room;
    std::memcpy(s.detail + s.detail_length, text.data(), length);
    s.detail_length += length;
    s.detail[s.detail_length] = '\0';
  };
  add("@NAME@: thermostat");
  if (s.device.how.port[0] == '\0') {
    add(", no port configured");
  } else {
    add(s.device.answering ? " answering" : " not answering");
    add(", port ");
    add(s.device.how.port);
  }
  // A bad line of the configuration, where the user reads the driver's state.
  if (!config::problem().empty()) {
    std::string_view file = config::file();
    const std::size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    add("; ");
    add(file);
    add(", ");
    add(config::problem());
  }
}

}  // namespace

void load() noexcept {
  // In the loader's own call (under the loader lock on Windows): nothing
  // here may block, wait or load another library.
  the_state = new (storage) state();
}

void unload() noexcept {
  instrument::close(the_state->device);
  the_state->~state();
  the_state = nullptr;
}

// Inputs: analog as an integer and as a real, binary. An instrument that
// does not answer gives the undefined values.

std::int32_t ea(std::int32_t channel) noexcept {
  double celsius = 0.0;
  if (channel != 0 || !temperature(celsius)) return undefined_analog;
  return textnum::round_channel(celsius);
}

double ead(std::int32_t channel) noexcept {
  double celsius = 0.0;
  if (channel != 0 || !temperature(celsius)) return undefined_real;
  return celsius;
}

std::int32_t eb(std::int32_t channel) noexcept {
  double celsius = 0.0;
  if (channel != 0 || !temperature(celsius)) return undefined_binary;
  return celsius > the_state->setpoint ? 1 : 0;
}

// Outputs: each setter answers the value it was given; the read-backs answer
// what the setter of their channel last stored. The instrument gets the
// heater and the fan (and again when it comes back after being lost).

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  if (channel == 0) {
    the_state->fan = value;
    instrument::set_fan(device(), value);
  }
  return value;
}

double sad(std::int32_t channel, double value) noexcept {
  if (channel == 0) the_state->setpoint = value;
  return value;
}

std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  if (channel == 0) {
    the_state->heater = value;
    instrument::set_heater(device(), value != 0);
  }
  return value;
}

std::int32_t rsa(std::int32_t channel) noexcept {
  return channel == 0 ? the_state->fan : nothing_stored;
}

double rsad(std::int32_t channel) noexcept {
  return channel == 0 ? the_state->setpoint : nothing_stored_real;
}

std::int32_t rsb(std::int32_t channel) noexcept {
  return channel == 0 ? the_state->heater : nothing_stored;
}

// Channel names, from the one table above.

std::string_view nea(std::int32_t channel) noexcept { return name_of(list::nea, channel); }
std::string_view nead(std::int32_t channel) noexcept { return name_of(list::nead, channel); }
std::string_view neb(std::int32_t channel) noexcept { return name_of(list::neb, channel); }
std::string_view nsa(std::int32_t channel) noexcept { return name_of(list::nsa, channel); }
std::string_view nsad(std::int32_t channel) noexcept { return name_of(list::nsad, channel); }
std::string_view nsb(std::int32_t channel) noexcept { return name_of(list::nsb, channel); }

// Identification: the unprefixed and std families share titre and detail;
// the c family may answer texts of its own. The detail names the port.

std::string_view titre() noexcept { return title_text; }
std::string_view ctitre() noexcept { return title_text; }

std::string_view detail() noexcept {
  // Asks the instrument, so that the text says whether it answers now.
  double celsius = 0.0;
  temperature(celsius);
  write_detail(*the_state);
  return {the_state->detail, the_state->detail_length};
}

std::string_view cdetail() noexcept { return detail(); }

// A calibration request: returns when it is done. text is the frame's copy
// of the host's text, or null.
std::string_view calibration(const char* /*text*/) noexcept {
  return instrument::calibrate(device()) ? calibration_answer : no_name;
}

}  // namespace systemepc::core
