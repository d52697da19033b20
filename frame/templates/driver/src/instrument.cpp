// The one place where device I/O goes: the instrument's line protocol over
// the frame's transport (device/transport.h: a serial line here; TCP with a
// network_address). One command line sent, one answer line read, each
// within the configured deadline. A real instrument's own commands replace
// those of exchange()'s callers below. Library code: the C library and the
// frame only, nothing that throws.
#include "instrument.h"

#include <cstring>
#include <ctime>
#include <string_view>

#include "config/config.h"
#include "textnum/doubles.h"
#include "textnum/textnum.h"

namespace instrument {

namespace {

using systemepc::device::io;

void lost(device& d) noexcept {
  d.line.close();
  d.answering = false;
  d.failed = true;
  d.failed_at = static_cast<std::int64_t>(std::time(nullptr));
}

// One command and its answer on an open line; false, and the device lost,
// when either does not go through in time.
bool exchange(device& d, std::string_view command, char* answer, std::size_t capacity) noexcept {
  char request[64];
  if (command.size() + 1 > sizeof request) return false;
  std::memcpy(request, command.data(), command.size());
  request[command.size()] = '\n';
  std::size_t size = 0;
  if (d.line.write(request, command.size() + 1, d.how.deadline_ms) != io::ok ||
      d.line.read_line(answer, capacity, size, d.how.deadline_ms) != io::ok) {
    lost(d);
    return false;
  }
  d.answering = true;
  return true;
}

bool confirmed(device& d, std::string_view command) noexcept {
  char answer[64];
  return exchange(d, command, answer, sizeof answer) && std::string_view(answer) == "OK";
}

// The command that sets the fan's speed.
bool send_fan(device& d, std::int32_t percent) noexcept {
  char command[48] = "SET FAN ";
  systemepc::textnum::write_integer(percent, command + std::strlen(command));
  return confirmed(d, command);
}

// The line open, opened again when the back-off after a failure has
// passed; the outputs sent again to a device that comes back.
bool connected(device& d) noexcept {
  if (d.line.is_open()) return true;
  if (d.how.port[0] == '\0') return false;
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  // (A clock set back ends the back-off at once.)
  if (d.failed && now >= d.failed_at && now - d.failed_at < d.how.retry_seconds) return false;
  if (d.line.open(systemepc::device::serial_line{d.how.port, d.how.speed}) != io::ok) {
    lost(d);
    return false;
  }
  if (d.failed) {
    if (!confirmed(d, d.heater ? "SET HEATER 1" : "SET HEATER 0") || !send_fan(d, d.fan))
      return false;
  }
  return true;
}

}  // namespace

void read_settings(settings& how) noexcept {
  namespace config = systemepc::config;
  if (!config::value("port", how.port, sizeof how.port)) how.port[0] = '\0';
  std::int64_t number = 0;
  if (config::integer("speed", number) && number > 0 && number <= 4000000)
    how.speed = static_cast<std::uint32_t>(number);
  if (config::integer("deadline", number) && number > 0 && number <= 60000)
    how.deadline_ms = static_cast<std::uint32_t>(number);
  if (config::integer("retry", number) && number >= 0 && number <= 3600) how.retry_seconds = number;
}

void close(device& d) noexcept { d.line.close(); }

bool temperature(device& d, double& celsius) noexcept {
  // DEVICE: "READ 0" answers the temperature, e.g. "21.5".
  char answer[64];
  if (!connected(d) || !exchange(d, "READ 0", answer, sizeof answer)) return false;
  return systemepc::textnum::read_double(answer, celsius);
}

bool set_heater(device& d, bool on) noexcept {
  // DEVICE: "SET HEATER 1" or "SET HEATER 0", confirmed by "OK".
  d.heater = on;
  return connected(d) && confirmed(d, on ? "SET HEATER 1" : "SET HEATER 0");
}

bool set_fan(device& d, std::int32_t percent) noexcept {
  // DEVICE: "SET FAN 40", confirmed by "OK" (0 to 100).
  d.fan = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  return connected(d) && send_fan(d, d.fan);
}

bool calibrate(device& d) noexcept {
  // DEVICE: "CAL", answered by "OK" when the calibration is done.
  return connected(d) && confirmed(d, "CAL");
}

}  // namespace instrument
