// The @NAME@ driver's core on its own, called as the frame's exports call
// it, against the instrument's simulator (tests/simulator.py, started by
// CTest): the readings and the outputs through the line protocol, the name
// table, the read-backs, the channels it does not define, and the
// reconnects: a device that goes away or falls silent costs at most one
// deadline per back-off, answers the undefined values meanwhile, and is
// found again when it comes back; and the sample configuration. Its
// arguments: the simulator's port, its folder (where a file "unplugged" or
// "silent" changes what it does) and the sample, @NAME@.conf.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "../src/instrument.h"
#include "check.h"
#include "config/config.h"
#include "core/core.h"
#include "memory/memory.h"

namespace core = systemepc::core;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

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
// core: here one of the test's own, with the configuration naming the
// simulator's port (the configuration is read once, at first use).
const fs::path folder = fs::absolute("core_test_files");
#ifdef _WIN32
const std::string library = (folder / "@NAME@.dll").string();
#else
const std::string library = (folder / "lib@NAME@.so").string();
#endif
fs::path simulator;  // the simulator's folder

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

// A control file of the simulator made (the device unplugged, or silent)
// or removed.
void simulator_file(const char* control, bool present) {
  if (present) {
    std::ofstream(simulator / control) << "made by core_test\n";
  } else {
    fs::remove(simulator / control);
  }
}

bool in_range(double value, double low, double high) { return value >= low && value <= high; }

// Calls ead(0) until it answers something other than the undefined value,
// or the seconds are up.
bool answers_within(int seconds) {
  const auto end = clock_type::now() + std::chrono::seconds(seconds);
  while (clock_type::now() < end) {
    if (core::ead(0) != core::undefined_real) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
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
  core::sb(0, 0);
}

void the_inputs_and_the_heater_go_through_the_instrument() {
  loaded_driver driver;
  // The simulator: 15 to 25 degrees, 10 more while the heater is on.
  CHECK(in_range(core::ead(0), 15.0, 25.0));
  CHECK(std::fabs(core::ea(0) - core::ead(0)) <= 1.0);
  core::sb(0, 1);
  CHECK(in_range(core::ead(0), 25.0, 35.0));
  core::sb(0, 0);
  CHECK(in_range(core::ead(0), 15.0, 25.0));
  CHECK(core::ea(1) == core::undefined_analog);
  CHECK(core::ead(-1) == core::undefined_real);
  CHECK(core::eb(1) == core::undefined_binary);
  // The alarm: the temperature above the setpoint.
  core::sad(0, -100.0);
  CHECK(core::eb(0) == 1);
  core::sad(0, 100.0);
  CHECK(core::eb(0) == 0);
  CHECK(core::calibration(nullptr) == "calibrated");
  CHECK(core::detail().starts_with(name + ": thermostat answering, port "));
}

// A device that does not answer: the calls answer the undefined values, and
// all of them together wait about one deadline (300 ms in this build's
// configuration) per back-off (1 s), not one each.
void a_lost_device_costs_one_deadline_per_back_off_and_is_found_again(const char* control) {
  std::printf("the device %s\n", control);
  loaded_driver driver;
  core::sb(0, 1);
  CHECK(in_range(core::ead(0), 25.0, 35.0));
  simulator_file(control, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto begin = clock_type::now();
  int undefined = 0;
  for (int i = 0; i < 40; ++i) undefined += core::ead(0) == core::undefined_real ? 1 : 0;
  const double seconds = std::chrono::duration<double>(clock_type::now() - begin).count();
  CHECK(undefined == 40);
  CHECK(seconds < 1.5);  // 40 deadlines would be 12 s
  CHECK(core::ea(0) == core::undefined_analog);
  CHECK(core::calibration(nullptr) == core::no_name);
  CHECK(core::detail().starts_with(name + ": thermostat not answering, port "));
  // Back: found again after the back-off, the heater still on.
  simulator_file(control, false);
  CHECK(answers_within(10));
  CHECK(in_range(core::ead(0), 25.0, 35.0));
  CHECK(core::detail().starts_with(name + ": thermostat answering, port "));
  core::sb(0, 0);
}

void a_new_load_starts_afresh() {
  {
    loaded_driver driver;
    core::sa(0, 5);
  }
  loaded_driver driver;
  CHECK(core::rsa(0) == 0);
}

// The sample configuration, @NAME@.conf of the project, that the packages
// install (/etc/@NAME@.conf): as it is, every line a comment or blank, so
// the driver keeps its defaults; with every "#key = value" line taken out
// of its comment, each setting the driver reads, with the defaults the
// sample names being the driver's own.
void the_sample_configuration_sets_nothing_and_names_the_defaults(const fs::path& sample) {
  std::ifstream in(sample, std::ios::binary);
  CHECK(in.good());
  std::string text, uncommented, line;
  while (std::getline(in, line)) {
    text += line + '\n';
    const std::size_t key_end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz_", 1);
    const bool setting = line.starts_with('#') && key_end != 1 && key_end != std::string::npos &&
                         line.compare(key_end, 3, " = ") == 0;
    uncommented += (setting ? line.substr(1) : line) + '\n';
  }
  static systemepc::config::configuration shipped, taken_out;
  shipped.take(text, sample.string());
  CHECK(shipped.problem().empty());
  char value[256];
  for (const char* key : {"port", "speed", "deadline", "retry", "device_log"}) {
    CHECK(!shipped.value(key, value, sizeof value));
  }
  taken_out.take(uncommented, sample.string());
  CHECK(taken_out.problem().empty());
  const instrument::settings defaults;
  std::int64_t number = 0;
  CHECK(taken_out.value("port", value, sizeof value) && value[0] != '\0');
  CHECK(taken_out.integer("speed", number) && number == defaults.speed);
  CHECK(taken_out.integer("deadline", number) && number == defaults.deadline_ms);
  CHECK(taken_out.integer("retry", number) && number == defaults.retry_seconds);
  CHECK(taken_out.value("device_log", value, sizeof value) && value[0] != '\0');
}

}  // namespace

// The frame's answer to the core, here the test's folder.
std::string_view systemepc::core::library_path() noexcept { return library; }

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: core_test PORT SIMULATOR_FOLDER SAMPLE_CONFIGURATION\n");
    return 2;
  }
  simulator = argv[2];
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / (name + ".conf"), std::ios::binary)
      << "# the simulator\nport = \"" << argv[1] << "\"\ndeadline = 300\nretry = 1\n";
  each_list_names_its_channels_from_the_table();
  the_outputs_keep_what_was_set_on_their_channel();
  the_inputs_and_the_heater_go_through_the_instrument();
  a_lost_device_costs_one_deadline_per_back_off_and_is_found_again("unplugged");
  a_lost_device_costs_one_deadline_per_back_off_and_is_found_again("silent");
  a_new_load_starts_afresh();
  the_sample_configuration_sets_nothing_and_names_the_defaults(argv[3]);
  fs::remove_all(folder);
  return test::report();
}
