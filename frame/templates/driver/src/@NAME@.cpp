// The @NAME@ driver's core: the operations behind the frame's 99 exports
// (core/core.h), on the instrument of instrument.h, a simulated thermostat:
//   analog input 0 (ea, ead)   the temperature, in degrees Celsius
//   binary input 0 (eb)        the alarm: the temperature above the setpoint
//   analog output 0 (sa)       the fan's speed, in percent
//   real output 0 (sad)        the setpoint, in degrees Celsius
//   binary output 0 (sb)       the heater, on (non-zero) or off
// Each output keeps the value last set, which its read-back (rsa, rsad,
// rsb) answers. The configuration, @NAME@.conf beside the library, names
// the instrument's port.
//
// The frame calls these one at a time, on the host's thread, between load
// and unload. None can fail: a channel an operation does not define, or an
// instrument that does not answer, gives the fixed answers of core/core.h.
// This is library code, built without exceptions and linked without the
// C++ runtime: no std::string, std::vector, new or iostreams (placement new
// is fine); memory/memory.h gives the driver's private memory. A text is
// Windows-1252 in constant or static storage, at most longest_text bytes
// (core/core.h): the frame copies it into the host's result string at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "core/core.h"
#include "instrument.h"
#include "textnum/copy.h"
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
  bool configured = false;  // the configuration file read
  bool open = false;        // the instrument answered
  char port[64] = {};       // as the configuration names it, or empty
  // The detail text, built when the configuration is read.
  char detail[longest_text + 1] = {};
  std::size_t detail_length = 0;
};
alignas(state) unsigned char storage[sizeof(state)];
state* the_state = nullptr;

// Without blanks at either end. (std::string_view's substr would throw,
// which library code cannot: remove_prefix and remove_suffix do not.)
std::string_view trimmed(std::string_view text) noexcept {
  while (!text.empty() && std::strchr(" \t\r\n", text.front()) != nullptr) text.remove_prefix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.remove_suffix(1);
  return text;
}

// The configuration, @NAME@.conf in the library's folder: lines
// "key = value", '#' starting a comment. Its one key is port. No file, or
// no port in it, leaves the port empty.
void read_port(state& s) noexcept {
  const std::string_view library = library_path();
  const std::size_t slash = library.find_last_of("/\\");
  const std::size_t folder_size = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view folder(library.data(), folder_size);
  constexpr std::string_view file_name = "@NAME@.conf";
  char path[4096];
  if (folder.size() + file_name.size() >= sizeof path) return;
  std::memcpy(path, folder.data(), folder.size());
  textnum::copy_text(file_name, path + folder.size(), sizeof path - folder.size());

  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::string_view text = line;
    const std::size_t comment = text.find('#');
    if (comment != std::string_view::npos) text.remove_suffix(text.size() - comment);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = text, value = text;
    key.remove_suffix(text.size() - equals);
    value.remove_prefix(equals + 1);
    if (trimmed(key) == "port") textnum::copy_text(trimmed(value), s.port, sizeof s.port);
  }
  std::fclose(file);
}

// The detail text, which names the port.
void write_detail(state& s) noexcept {
  auto add = [&](std::string_view text) {
    textnum::copy_text(text, s.detail + s.detail_length, sizeof s.detail - s.detail_length);
    s.detail_length += std::strlen(s.detail + s.detail_length);
  };
  add("@NAME@: simulated thermostat, ");
  if (s.port[0] == '\0') {
    add("no port configured");
  } else {
    add("port ");
    add(s.port);
  }
}

// The configuration, read on first use (load() must not block, and reading
// a file may), with the detail text that depends on it.
state& configured() noexcept {
  state& s = *the_state;
  if (!s.configured) {
    s.configured = true;
    read_port(s);
    write_detail(s);
  }
  return s;
}

// The instrument, taken up on first use, as the configuration names it.
state& ready() noexcept {
  state& s = configured();
  if (!s.open) s.open = instrument::open(s.port);
  return s;
}

}  // namespace

void load() noexcept {
  // In the loader's own call (under the loader lock on Windows): nothing
  // here may block, wait or load another library.
  the_state = new (storage) state();
}

void unload() noexcept {
  if (the_state->open) instrument::close();
  the_state->~state();
  the_state = nullptr;
}

// Inputs: analog as an integer and as a real, binary.

std::int32_t ea(std::int32_t channel) noexcept {
  if (channel != 0 || !ready().open) return undefined_analog;
  return textnum::round_channel(instrument::temperature());
}

double ead(std::int32_t channel) noexcept {
  if (channel != 0 || !ready().open) return undefined_real;
  return instrument::temperature();
}

std::int32_t eb(std::int32_t channel) noexcept {
  if (channel != 0 || !ready().open) return undefined_binary;
  return instrument::temperature() > the_state->setpoint ? 1 : 0;
}

// Outputs: each setter answers the value it was given; the read-backs answer
// what the setter of their channel last stored.

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  if (channel == 0) {
    the_state->fan = value;
    if (ready().open) instrument::set_fan(value);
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
    if (ready().open) instrument::set_heater(value != 0);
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
  const state& s = configured();
  return {s.detail, s.detail_length};
}

std::string_view cdetail() noexcept { return detail(); }

// A calibration request: returns when it is done. text is the frame's copy
// of the host's text, or null.
std::string_view calibration(const char* /*text*/) noexcept {
  if (!ready().open) return no_name;
  instrument::calibrate();
  return calibration_answer;
}

}  // namespace systemepc::core
