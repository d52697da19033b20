// The device log: its lines as written, and the log of a whole dialogue
// over a pty, switched on by the environment variable named after the
// driver, by the driver's configuration (a path relative to the file), or
// left off, and never a byte on standard output or error. Which of these
// a run checks is DEVICE_LOG_TEST_MODE's (environment, configuration, off);
// the driver is this program, "libkit-meter.so" in a folder of the mode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "device/device_log.h"
#include "device/transport.h"
#include "peer.h"

namespace {

std::string mode() {
  const char* m = std::getenv("DEVICE_LOG_TEST_MODE");
  return m != nullptr ? m : "off";
}

const std::filesystem::path& folder() {
  static const std::filesystem::path f = std::filesystem::path(LOG_FOLDER) / mode();
  return f;
}

const std::string& library() {
  static const std::string path = (folder() / "libkit-meter.so").string();
  return path;
}

}  // namespace

namespace systemepc::core {
std::string_view library_path() noexcept { return library(); }
}  // namespace systemepc::core

namespace systemepc::device_test {
namespace {

using device::io;

struct format_case {
  std::uint64_t unix_us;
  char direction;
  std::string bytes;
  bool has_bytes;
  io result;
  const char* line;
};

const format_case format_cases[] = {
    {0, '>', "MEAS?\n", true, io::ok, "1970-01-01T00:00:00.000000Z > \"MEAS?\\x0a\"\n"},
    {1799112600123456, '<', "+1.5", true, io::ok, "2027-01-05T01:30:00.123456Z < \"+1.5\"\n"},
    {951868799000001, '<', "+1.", true, io::timeout,
     "2000-02-29T23:59:59.000001Z < \"+1.\" timeout\n"},
    {4107542400000000, '<', "", true, io::closed, "2100-03-01T00:00:00.000000Z < \"\" closed\n"},
    {0, '>', std::string("\"q\" \\ \x00\x7f\xe9", 9), true, io::failed,
     "1970-01-01T00:00:00.000000Z > \"\\\"q\\\" \\\\ \\x00\\x7f\\xe9\" failed\n"},
    {0, '=', "", false, io::ok, "1970-01-01T00:00:00.000000Z =\n"},
};

TEST(device_log, writes_the_time_the_direction_and_the_bytes_quoted) {
  for (const format_case& c : format_cases) {
    char out[device::log::line_max];
    const std::size_t n =
        device::log::format_line(out, c.unix_us, c.direction,
                                 c.has_bytes ? c.bytes.data() : nullptr, c.bytes.size(), c.result);
    EXPECT_EQ(std::string(out, n), c.line);
  }
  // Past 1024 bytes, how many more; the longest line fits its room.
  const std::string long_text(device::log::text_shown + 30, '\x01');
  char out[device::log::line_max];
  const std::size_t n =
      device::log::format_line(out, 0, '<', long_text.data(), long_text.size(), io::timeout);
  EXPECT_LE(n, sizeof out);
  const std::string line(out, n);
  EXPECT_EQ(line.substr(line.size() - 13), "\"+30 timeout\n");
  std::string big(100000, '\xff');
  EXPECT_LE(device::log::format_line(out, UINT64_MAX / 2, '<', big.data(), big.size(), io::timeout),
            sizeof out);
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Standard output and error into files for the life of the object.
class silenced {
 public:
  silenced() {
    for (int fd : {1, 2}) {
      saved_[fd - 1] = dup(fd);
      const std::string path = (folder() / ("fd" + std::to_string(fd))).string();
      files_[fd - 1] = path;
      std::FILE* f = std::fopen(path.c_str(), "w");
      dup2(fileno(f), fd);
      std::fclose(f);
    }
  }
  ~silenced() { restore(); }
  void restore() {
    for (int fd : {1, 2}) {
      if (saved_[fd - 1] < 0) continue;
      dup2(saved_[fd - 1], fd);
      ::close(saved_[fd - 1]);
      saved_[fd - 1] = -1;
    }
  }
  bool empty() const {
    for (const std::string& f : files_) {
      if (std::filesystem::file_size(f) != 0) return false;
    }
    return true;
  }

 private:
  int saved_[2] = {-1, -1};
  std::string files_[2];
};

TEST(device_log, records_the_dialogue_where_it_is_asked_to) {
  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(folder());
  std::filesystem::path log;
  if (mode() == "environment") {
    log = std::getenv("KIT_METER_DEVICE_LOG");
  } else if (mode() == "configuration") {
    std::ofstream(folder() / "kit-meter.conf") << "port = /dev/ttyS0\n"
                                                  "device_log = \"dialogue.log\"  # beside\n"
                                                  "broken\n";
    log = folder() / "dialogue.log";
  }

  peer device(kind::serial);
  device::transport t;
  silenced quiet;
  ASSERT_EQ(device.connect(t), io::ok);
  ASSERT_EQ(t.write("MEAS?\n", 6, 1000), io::ok);
  device.say("+1.5\r\n+2.");
  char out[32];
  std::size_t size = 0;
  EXPECT_EQ(t.read_line(out, sizeof out, size, 2000), io::ok);
  EXPECT_EQ(t.read_line(out, sizeof out, size, 100), io::timeout);
  device::log::note("reconnecting");
  t.close();
  quiet.restore();
  EXPECT_TRUE(quiet.empty()) << "the log wrote to standard output or error";

  if (mode() == "off") {
    EXPECT_FALSE(device::log::on());
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder())) {
      files.push_back(e.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"fd1", "fd2"}));
    return;
  }
  EXPECT_TRUE(device::log::on());
  std::vector<std::string> lines = lines_of(log);
  const std::regex time("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}Z (.*)$");
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, time)) << line;
    shown.push_back(m[1]);
  }
  std::vector<std::string> want = {
      "= \"" + std::string(device.port()) + "\"",
      "> \"MEAS?\\x0a\"",
      "< \"+1.5\"",
      "< \"+2.\" timeout",
      "! \"reconnecting\"",
      "=",
  };
  if (mode() == "configuration") {
    want.insert(want.begin(), "! \"line 3: not a 'key = value' line: broken\"");
  }
  EXPECT_EQ(shown, want);
}

}  // namespace
}  // namespace systemepc::device_test
