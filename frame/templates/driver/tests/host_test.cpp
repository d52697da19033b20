// The built @NAME@ library loaded as a host loads it, through the frame's
// host library, against the instrument's simulator (started by CTest):
// every entry point resolves by its name, the text and double forms reach
// the core and the instrument, calls from several threads each get their
// own answer, and the configuration beside the library is read. Its arguments: the library's file
// and the simulator's port.
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "check.h"
#include "host/driver.h"

namespace fs = std::filesystem;
using systemepc::host::driver;

namespace {

const std::string name = "@NAME@";

// A text result, copied at once.
std::string text(const systemepc::host::value& result) {
  const char* const* pointer = std::get_if<const char*>(&result);
  return pointer != nullptr && *pointer != nullptr ? *pointer : "(not a text)";
}

double number(const std::string& reading) {
  double value = -1000.0;
  const auto [end, error] = std::from_chars(reading.data(), reading.data() + reading.size(), value);
  return error == std::errc() && end == reading.data() + reading.size() ? value : -1000.0;
}

void calls_reach_the_core_and_the_instrument(const fs::path& library) {
  driver d(library.string());
  if (!CHECK(d.loaded())) {
    std::printf("%s\n", d.error().c_str());
    return;
  }
  CHECK(d.missing().empty());
  CHECK(text(d.call("ctitre", {})) == name);
  // Windows-1252: "\xB0" is the degree sign.
  CHECK(text(d.call("cneadstr", {"0"})) ==
        "temperature (\xB0"
        "C)");
  // A value set through a text form, read back through a double form.
  CHECK(text(d.call("csadstr", {"0", "21.5"})) == "21.5000000000");
  CHECK(std::get<double>(d.call("rsadouble", {0.0})) == 21.5);
  // The temperature through the text form, ten decimals: the simulator's
  // 15 to 25 degrees, 10 more with the heater on. The heater off first:
  // the conformance pass, which may run before, leaves it as it set it.
  CHECK(text(d.call("csbstr", {"0", "0"})) == "0");
  const double cold = number(text(d.call("ceadstr", {"0"})));
  CHECK(cold >= 15.0 && cold <= 25.0);
  CHECK(text(d.call("csbstr", {"0", "1"})) == "1");
  const double warm = number(text(d.call("ceadstr", {"0"})));
  CHECK(warm >= 25.0 && warm <= 35.0);
  d.call("csbstr", {"0", "0"});
  CHECK(std::get<int>(d.call("ea", {7})) == 777);  // a channel it does not define
  CHECK(text(d.call("ccalibration", {"now"})) == "calibrated");
}

// Calls from several host threads at once, as a host that breaks the rule
// of one call at a time makes them: the driver is SERIALIZED, so each
// question to the instrument gets its own answer, never another's.
void calls_from_several_threads_each_get_their_own_answer(const fs::path& library) {
  const driver d(library.string());
  if (!CHECK(d.loaded())) return;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&d, &wrong, t] {
      for (int i = 0; i < 25; ++i) {
        if (t % 2 == 0) {
          const double celsius = std::get<double>(d.call("ead", {0}));
          if (!(celsius >= 15.0 && celsius <= 35.0)) ++wrong;
        } else if (std::get<int>(d.call("sa", {0, 40 + i})) != 40 + i) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  CHECK(wrong.load() == 0);
  // The instrument still answers after them.
  const double celsius = std::get<double>(d.call("ead", {0}));
  CHECK(celsius >= 15.0 && celsius <= 35.0);
}

// The library copied into a folder of its own, with a configuration.
void the_configuration_beside_the_library_is_read(const fs::path& library,
                                                  const std::string& port) {
  const fs::path folder = fs::absolute("host_test_files");
  const struct {
    const char* what;
    std::string configuration;  // none when empty
    std::string detail;
    bool answers;
  } cases[] = {
      {"the port named", "speed = 19200\nport = \"" + port + "\"  # the simulator\n",
       name + ": thermostat answering, port ", true},
      {"a port with nothing on it", "port = " + port + "-absent\ndeadline = 100\n",
       name + ": thermostat not answering, port ", false},
      {"no configuration", "", name + ": thermostat, no port configured", false},
      // A bad line is told in the detail, with its file and its number.
      {"a quote not closed", "deadline = 100\nport = \"" + port + "\n",
       name + ": thermostat, no port configured; ", false},
  };
  for (const auto& c : cases) {
    std::printf("%s\n", c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / library.filename();
    fs::copy_file(library, copy);
    if (!c.configuration.empty())
      std::ofstream(folder / (name + ".conf"), std::ios::binary) << c.configuration;
    driver d(copy.string());
    if (!CHECK(d.loaded())) continue;
    const std::string detail = text(d.call("detail", {}));
    CHECK(detail.starts_with(c.detail));
    // The file's bad line named where the detail tells of one.
    CHECK((detail.find(name + ".conf, line 2: ") != std::string::npos) == c.detail.ends_with("; "));
    CHECK((std::get<int>(d.call("ea", {0})) != 777) == c.answers);
  }
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: host_test LIBRARY PORT\n");
    return 2;
  }
  const fs::path library = fs::absolute(argv[1]);
  calls_reach_the_core_and_the_instrument(library);
  calls_from_several_threads_each_get_their_own_answer(library);
  the_configuration_beside_the_library_is_read(library, argv[2]);
  return test::report();
}
