// Drivers for the probe's tests, made on the frame as any driver is: a
// small instrument, correct in every answer, whose build chooses
//   PROBE_NOISY_CHANNEL  the analog input that reads a thermometer with
//                        noise, a little different at every reading in both
//                        forms (std::nullopt: none);
//   PROBE_RECORDS_CALLS  whether every call of a setter and of calibration
//                        appends a line to the file that the environment
//                        variable PROBE_CALL_LOG names: "sa 1", "sad -1",
//                        "sb 7", "calibration"; the channel as the core
//                        sees it, after the frame's rounding.
// Every other input channel is undefined and every name empty, as the
// frame's null core answers; the outputs
// are remembered and read back; calibration returns at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/core.h"
#include "core/null_core.h"
#include "textnum/textnum.h"

namespace systemepc::core {

namespace {

constexpr std::optional<std::int32_t> noisy_channel = PROBE_NOISY_CHANNEL;
constexpr bool records_calls = PROBE_RECORDS_CALLS != 0;

std::uint32_t readings = 0;
std::int32_t integer_output = 0;
double real_output = 0.0;

// Hundredths of a degree from 21.50, one more at each reading, back after ten.
std::int32_t temperature_hundredths() { return 2150 + static_cast<std::int32_t>(readings++ % 10); }

// Appends the line "op" or "op channel" to the call log.
void record(std::string_view op, bool with_channel = false, std::int32_t channel = 0) {
  if constexpr (!records_calls) return;
  const char* path = std::getenv("PROBE_CALL_LOG");
  if (path == nullptr) return;
  char line[64];
  std::size_t n = 0;
  for (const char c : op) line[n++] = c;
  if (with_channel) {
    line[n++] = ' ';
    n += textnum::write_integer(channel, line + n);
  }
  line[n++] = '\n';
  std::FILE* log = std::fopen(path, "ab");
  if (log == nullptr) return;
  std::fwrite(line, 1, n, log);
  std::fclose(log);
}

}  // namespace

void load() noexcept {
  readings = 0;
  integer_output = 0;
  real_output = 0.0;
}

void unload() noexcept {}

std::int32_t ea(std::int32_t channel) noexcept {
  return channel == noisy_channel ? temperature_hundredths() : null::ea(channel);
}

double ead(std::int32_t channel) noexcept {
  return channel == noisy_channel ? temperature_hundredths() / 100.0 : null::ead(channel);
}

std::int32_t eb(std::int32_t channel) noexcept { return null::eb(channel); }

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  record("sa", true, channel);
  integer_output = value;
  return value;
}

double sad(std::int32_t channel, double value) noexcept {
  record("sad", true, channel);
  real_output = value;
  return value;
}

std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  record("sb", true, channel);
  return value;
}

std::int32_t rsa(std::int32_t) noexcept { return integer_output; }
double rsad(std::int32_t) noexcept { return real_output; }
std::int32_t rsb(std::int32_t channel) noexcept { return null::rsb(channel); }

std::string_view nea(std::int32_t channel) noexcept { return null::nea(channel); }
std::string_view nead(std::int32_t channel) noexcept { return null::nead(channel); }
std::string_view neb(std::int32_t channel) noexcept { return null::neb(channel); }
std::string_view nsa(std::int32_t channel) noexcept { return null::nsa(channel); }
std::string_view nsad(std::int32_t channel) noexcept { return null::nsad(channel); }
std::string_view nsb(std::int32_t channel) noexcept { return null::nsb(channel); }

std::string_view titre() noexcept { return "probe test instrument"; }
std::string_view ctitre() noexcept { return "probe test instrument (c)"; }
std::string_view detail() noexcept { return "a driver of the probe's tests"; }
std::string_view cdetail() noexcept { return "a driver of the probe's tests (c)"; }

std::string_view calibration(const char*) noexcept {
  record("calibration");
  return "calibrated";
}

}  // namespace systemepc::core
