// The @NAME@ driver's core on its own, called as the frame's exports call
// it: the simulation, the name table, the outputs and their read-backs, the
// channels it does not define, the configuration file and a new load.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "../src/instrument.h"
#include "check.h"
#include "core/core.h"
#include "memory/memory.h"

namespace core = systemepc::core;
namespace fs = std::filesystem;

namespace {

const std::string name = "@NAME@";
// Windows-1252: "\xB0" is the degree sign.
constexpr std::string_view temperature =
    "temperature (\xB0"
    "C)";
constexpr std::string_view setpoint =
    "setpoint (\xB0"
    "C)";

// The folder the library is in, as the frame's load step would tell the
// core: here one of the test's own, for its configuration files.
const fs::path folder = fs::absolute("core_test_files");
const std::string library = (folder / "lib@NAME@.so").string();

// One load of the driver, as the frame does it: the private memory first.
struct loaded_driver {
  loaded_driver() {
    systemepc::memory::open_private_memory();
    core::load();
  }
  ~loaded_driver() {
    core::unload();
    systemepc::memory::close_private_memory();
  }
};

void write_configuration(const std::string& text) {
  fs::create_directories(folder);
  std::ofstream(folder / "@NAME@.conf", std::ios::binary) << text;
}

void the_simulation_follows_a_sine_of_the_minute() {
  const struct {
    std::int64_t seconds;
    double temperature;
  } readings[] = {{0, 20.0}, {15, 25.0}, {30, 20.0}, {45, 15.0}, {60, 20.0}, {75, 25.0}};
  for (const auto& r : readings) {
    CHECK(std::fabs(instrument::simulated_temperature(r.seconds) - r.temperature) < 1e-9);
  }
}

void each_list_names_its_channels_from_the_table() {
  loaded_driver driver;
  CHECK(core::nea(0) == temperature);
  CHECK(core::nead(0) == temperature);
  CHECK(core::neb(0) == "alarm (temperature above the setpoint)");
  CHECK(core::nsa(0) == "fan (%)");
  CHECK(core::nsad(0) == setpoint);
  CHECK(core::nsb(0) == "heater");
  for (auto name : {core::nea, core::nead, core::neb, core::nsa, core::nsad, core::nsb}) {
    CHECK(name(1) == core::no_name);  // the end of the list
    CHECK(name(-1) == core::no_name);
  }
}

void the_outputs_keep_what_was_set_on_their_channel() {
  loaded_driver driver;
  CHECK(core::rsad(0) == 25.0);  // the setpoint before any set
  CHECK(core::sa(0, 40) == 40 && core::rsa(0) == 40);
  CHECK(core::sad(0, 21.5) == 21.5 && core::rsad(0) == 21.5);
  CHECK(core::sb(0, 1) == 1 && core::rsb(0) == 1);
  // Another channel: the value is answered, nothing is kept.
  CHECK(core::sa(3, 7) == 7 && core::rsa(3) == 0 && core::rsa(0) == 40);
  CHECK(core::sad(-1, 2.0) == 2.0 && core::rsad(-1) == 0.0 && core::rsad(0) == 21.5);
  CHECK(core::sb(1, 1) == 1 && core::rsb(1) == 0 && core::rsb(0) == 1);
}

void the_inputs_read_the_instrument() {
  loaded_driver driver;
  const double temperature = core::ead(0);
  CHECK(temperature >= 15.0 && temperature <= 25.0);
  CHECK(std::fabs(core::ea(0) - temperature) <= 1.0);
  CHECK(core::ea(1) == core::undefined_analog);
  CHECK(core::ead(-1) == core::undefined_real);
  CHECK(core::eb(1) == core::undefined_binary);
  // The alarm: the temperature above the setpoint.
  core::sad(0, -100.0);
  CHECK(core::eb(0) == 1);
  core::sad(0, 100.0);
  CHECK(core::eb(0) == 0);
}

void the_detail_names_the_configured_port() {
  write_configuration("# the USB adapter\nport = COM3   # its second port\n");
  {
    loaded_driver driver;
    CHECK(core::detail() == name + ": simulated thermostat, port COM3");
    CHECK(core::cdetail() == core::detail());
  }
  fs::remove(folder / "@NAME@.conf");
  loaded_driver driver;
  CHECK(core::detail() == name + ": simulated thermostat, no port configured");
}

void a_new_load_starts_afresh() {
  {
    loaded_driver driver;
    core::sa(0, 5);
  }
  loaded_driver driver;
  CHECK(core::rsa(0) == 0);
}

}  // namespace

// The frame's answer to the core, here the test's folder.
std::string_view systemepc::core::library_path() noexcept { return library; }

int main() {
  fs::remove_all(folder);
  the_simulation_follows_a_sine_of_the_minute();
  each_list_names_its_channels_from_the_table();
  the_outputs_keep_what_was_set_on_their_channel();
  the_inputs_read_the_instrument();
  the_detail_names_the_configured_port();
  a_new_load_starts_afresh();
  fs::remove_all(folder);
  return test::report();
}
