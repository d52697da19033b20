// The built @NAME@ library loaded as a host loads it, through the frame's
// host library: every entry point resolves by its name, the text and double
// forms reach the core, and the configuration beside the library is read.
// Its argument: the library's file.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <variant>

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

void calls_reach_the_core(const fs::path& library) {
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
  // The temperature through the text form: ten decimals, in the sine's range.
  const std::string reading = text(d.call("ceadstr", {"0"}));
  double temperature = 0.0;
  const auto [end, error] =
      std::from_chars(reading.data(), reading.data() + reading.size(), temperature);
  CHECK(error == std::errc() && end == reading.data() + reading.size());
  CHECK(temperature >= 15.0 && temperature <= 25.0);
  CHECK(std::get<int>(d.call("ea", {7})) == 777);  // a channel it does not define
}

void the_configuration_beside_the_library_is_read(const fs::path& library) {
  const fs::path folder = fs::absolute("host_test_files");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path copy = folder / library.filename();
  fs::copy_file(library, copy);
  std::ofstream(folder / (name + ".conf"), std::ios::binary) << "port = COM7\n";
  {
    driver d(copy.string());
    if (CHECK(d.loaded())) {
      CHECK(text(d.call("detail", {})) == name + ": simulated thermostat, port COM7");
    }
  }
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: host_test LIBRARY\n");
    return 2;
  }
  const fs::path library = fs::absolute(argv[1]);
  calls_reach_the_core(library);
  the_configuration_beside_the_library_is_read(library);
  return test::report();
}
