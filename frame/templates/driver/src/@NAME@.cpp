// The @NAME@ driver's core: the operations behind the frame's 99 exports
// (core/core.h of the systemepc checkout). As generated it defines no
// channel: each operation gives the answer of a channel it does not define,
// and the setters keep nothing. A TODO with the driver's name marks the
// place in each operation where it reaches the instrument.
//
// The frame calls these one at a time, on the host's thread, between load
// and unload. None can fail: an instrument that does not answer gives the
// undefined-channel value. This is library code, built without exceptions
// and linked without the C++ runtime: no std::string, std::vector, new or
// iostreams; memory/memory.h gives the driver's private memory. A text is
// Windows-1252 in constant or static storage, at most
// boundary::result_buffer::longest_text bytes: the frame copies it into the
// host's result string at once.
#include <cstdint>
#include <string_view>

#include "core/core.h"
#include "boundary/result_buffer.h"

namespace systemepc::core {

namespace {

// What a channel that an operation does not define gives, as every driver
// of the interface answers it (core/core.h): undefined_analog (777),
// undefined_real (-777.0), undefined_binary (0) and no_name (""); a list of
// names ends at the first empty one (the probe looks no further than
// channel 63).
// What an output that was never set reads back as.
constexpr std::int32_t never_set = 0;
constexpr double never_set_real = 0.0;

constexpr std::string_view title_text = "@NAME@";
constexpr std::string_view detail_text = "@NAME@ driver";
constexpr std::string_view calibration_answer = "";

// A longer text would be cut in the host's result string.
static_assert(title_text.size() <= boundary::result_buffer::longest_text);
static_assert(detail_text.size() <= boundary::result_buffer::longest_text);

}  // namespace

void load() noexcept {
  // TODO(@NAME@): open the instrument, set up state.
}

void unload() noexcept {
  // TODO(@NAME@): close the instrument, free state.
}

// Inputs: analog as an integer and as a real, binary.

std::int32_t ea(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): read analog input channel, integer.
  return undefined_analog;
}

double ead(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): read analog input channel, real.
  return undefined_real;
}

std::int32_t eb(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): read binary input channel.
  return undefined_binary;
}

// Outputs: each setter answers the value it was given; the read-backs answer
// what the setter of their channel last stored.

std::int32_t sa(std::int32_t /*channel*/, std::int32_t value) noexcept {
  // TODO(@NAME@): set analog output channel, integer.
  return value;
}

double sad(std::int32_t /*channel*/, double value) noexcept {
  // TODO(@NAME@): set analog output channel, real.
  return value;
}

std::int32_t sb(std::int32_t /*channel*/, std::int32_t value) noexcept {
  // TODO(@NAME@): set binary output channel.
  return value;
}

std::int32_t rsa(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): what sa last stored on channel.
  return never_set;
}

double rsad(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): what sad last stored on channel.
  return never_set_real;
}

std::int32_t rsb(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): what sb last stored on channel.
  return never_set;
}

// Channel names, one list per operation: channels 0, 1, 2... up to the
// first empty name.

std::string_view nea(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): name the analog inputs of ea.
  return no_name;
}

std::string_view nead(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): name the analog inputs of ead.
  return no_name;
}

std::string_view neb(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): name the binary inputs.
  return no_name;
}

std::string_view nsa(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): name the analog outputs of sa.
  return no_name;
}

std::string_view nsad(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): name the analog outputs of sad.
  return no_name;
}

std::string_view nsb(std::int32_t /*channel*/) noexcept {
  // TODO(@NAME@): name the binary outputs.
  return no_name;
}

// Identification: the unprefixed and std families share titre and detail;
// the c family may answer texts of its own.

std::string_view titre() noexcept {
  // TODO(@NAME@): the instrument's title.
  return title_text;
}

std::string_view ctitre() noexcept {
  // TODO(@NAME@): the title for the c family.
  return title_text;
}

std::string_view detail() noexcept {
  // TODO(@NAME@): a line about the driver.
  return detail_text;
}

std::string_view cdetail() noexcept {
  // TODO(@NAME@): the detail for the c family.
  return detail_text;
}

// A calibration request: returns when it is done. text is the frame's copy
// of the host's text, or null.
std::string_view calibration(const char* /*text*/) noexcept {
  // TODO(@NAME@): calibrate; answer a short result.
  return calibration_answer;
}

}  // namespace systemepc::core
