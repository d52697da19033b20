// Where the tracer finds its driver and writes its trace: the environment,
// else the configuration file beside it, else the defaults beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fake_os.h"
#include "tracer/settings.h"

namespace systemepc::tracer {
namespace {

// One configuration text and what must come out of it. An empty driver or trace means the text did
// not set it, and an empty problem that no line was bad.
struct parse_case {
  const char* text;
  const char* driver;
  const char* trace;
  const char* problem;
};

const parse_case parse_cases[] = {
    {"", "", "", ""},
    {"driver=/opt/x/libx.so\n", "/opt/x/libx.so", "", ""},
    {"# comment\n\n  driver = a b.so  \r\ntrace\t=\t\"/tmp/my trace.log\"\r\n", "a b.so",
     "/tmp/my trace.log", ""},
    {"trace=first\ntrace=second", "", "second", ""},
    {"driver=C:\\x\\x.dll", "C:\\x\\x.dll", "", ""},
    {"drive=x\nno equals here\ndriver=y\n", "y", "",
     "line 1: unknown setting 'drive'; line 2: not a 'key = value' line: 'no equals here'"},
    {"=x\n", "", "", "line 1: no key before '=': '=x'"},
    // Comments end a value outside quotes only; quotes keep blanks, \" and \\.
    {"driver = /a.so # the lab's copy\ntrace = \"/t #1.log\" # quoted\n", "/a.so", "/t #1.log", ""},
    {"trace = \"C:\\\\logs\\\\\\\"t\\\".log\"", "", "C:\\logs\\\"t\".log", ""},
    // A quote not closed is a bad line, not a value with a quote in it.
    {"driver = \"/opt/x/libx.so\ntrace = /t.log\n", "", "/t.log",
     "line 1: a quote not closed: 'driver = \"/opt/x/libx.so'"},
    {"driver = \"/a.so\" /b.so\n", "", "",
     "line 1: text after the closing quote: 'driver = \"/a.so\" /b.so'"},
};

TEST(tracer_settings, parses_key_value_lines_and_names_bad_ones) {
  for (const parse_case& c : parse_cases) {
    char problem[512];
    file_settings s;
    parse_settings(c.text, s, problem, sizeof problem);
    EXPECT_STREQ(s.driver, c.driver) << c.text;
    EXPECT_STREQ(s.trace, c.trace) << c.text;
    EXPECT_STREQ(problem, c.problem) << c.text;
  }
}

// A value with bytes on either side that nothing may touch.
template <class T>
struct guarded {
  unsigned char before[64];
  T value;
  unsigned char after[64];

  guarded() { std::memset(static_cast<void*>(this), 0x5A, sizeof *this); }
  bool intact() const {
    for (std::size_t i = 0; i < sizeof before; ++i) {
      if (before[i] != 0x5A || after[i] != 0x5A) return false;
    }
    return true;
  }
};

TEST(tracer_settings, a_value_longer_than_a_path_is_refused_without_writing_past_it) {
  for (const std::size_t length : {path_max - 1, path_max, path_max + 1, 3 * path_max}) {
    const std::string value(length, 'v');
    const std::string text = "driver = " + value + "\ntrace = \"" + value + "\"\n";
    auto s = std::make_unique<guarded<file_settings>>();
    char problem[64];
    parse_settings(text, s->value, problem, sizeof problem);
    EXPECT_TRUE(s->intact()) << length;
    if (length < path_max) {
      EXPECT_EQ(s->value.driver, value);
      EXPECT_EQ(s->value.trace, value);
      EXPECT_STREQ(problem, "");
    } else {
      EXPECT_STREQ(s->value.driver, "") << length;
      EXPECT_STREQ(s->value.trace, "") << length;
      // The problem cut to its room, NUL-terminated.
      EXPECT_EQ(std::string(problem).rfind("line 1: a value too long: ", 0), 0u) << problem;
      EXPECT_EQ(std::strlen(problem), sizeof problem - 1);
    }
  }
}

// The platform's path rules are picked by a flag, not by the build, so both sets are tested on
// either system.
struct path_case {
  bool windows;
  const char* folder;
  const char* path;
  const char* joined;
};

// A drive letter makes a path absolute only under Windows rules; elsewhere C:\y.dll is an ordinary
// file name. "../" is joined as written, not resolved.
const path_case path_cases[] = {
    {false, "/opt/x/", "libx.so", "/opt/x/libx.so"},
    {false, "/opt/x/", "../y/liby.so", "/opt/x/../y/liby.so"},
    {false, "/opt/x/", "/abs/libz.so", "/abs/libz.so"},
    {false, "", "libx.so", "libx.so"},
    {false, "/opt/x/", "C:\\y.dll", "/opt/x/C:\\y.dll"},
    {true, "C:\\host\\", "real\\x.dll", "C:\\host\\real\\x.dll"},
    {true, "C:\\host\\", "D:/drivers/x.dll", "D:/drivers/x.dll"},
    {true, "C:\\host\\", "\\\\server\\share\\x.dll", "\\\\server\\share\\x.dll"},
    {true, "C:\\host\\", "\\x.dll", "\\x.dll"},
};

TEST(tracer_settings, takes_relative_paths_from_the_folder_and_absolute_ones_as_they_are) {
  for (const path_case& c : path_cases) {
    char out[path_max];
    EXPECT_TRUE(paths::join(c.folder, c.path, c.windows, out, sizeof out));
    EXPECT_STREQ(out, c.joined) << c.path;
  }
  // The folder keeps its closing separator, so join can simply append. Windows rules accept both
  // slashes and also end the folder at a drive's colon; otherwise a backslash is part of the name.
  EXPECT_EQ(paths::folder("/a/b/libc_trace.so", false), "/a/b/");
  EXPECT_EQ(paths::folder("C:\\a\\b/x.dll", true), "C:\\a\\b/");
  EXPECT_EQ(paths::folder("C:x.dll", true), "C:");
  EXPECT_EQ(paths::folder("a\\x.dll", false), "");
  // The joined path needs 15 bytes with its terminator, so join must report failure.
  char small[8];
  EXPECT_FALSE(paths::join("/long/folder/", "x", false, small, sizeof small));
}

class read_settings_test : public ::testing::Test {
 protected:
  // The fake system is shared by all tests, so files and variables set by one would otherwise leak
  // into the next.
  void SetUp() override { fake::reset(); }

  // Reads the fake system at the moment of the call, so a test sets its files and environment
  // first.
  settings read(const char* tracer_path = "/opt/hosts/libusb_box_trace.so") {
    settings s{};
    read_settings({"usb_box", "libusb_box.so", tracer_path}, s);
    return s;
  }
};

TEST_F(read_settings_test, defaults_to_the_driver_and_a_log_beside_the_tracer) {
  const settings s = read();
  EXPECT_STREQ(s.driver, "/opt/hosts/libusb_box.so");
  EXPECT_STREQ(s.trace, "/opt/hosts/usb_box_trace.log");
  EXPECT_STREQ(s.file, "");
  EXPECT_STREQ(s.problem, "");
}

// The bad line is reported but the driver from the same file still counts, and the trace, which
// the file leaves out, falls back to its default.
TEST_F(read_settings_test, reads_the_file_beside_the_tracer_with_paths_from_its_folder) {
  fake::the_world().files["/opt/hosts/usb_box_trace.conf"] =
      "driver = ../drivers/libusb_box.so\nbogus = 1\n";
  const settings s = read();
  EXPECT_STREQ(s.driver, "/opt/hosts/../drivers/libusb_box.so");
  EXPECT_STREQ(s.trace, "/opt/hosts/usb_box_trace.log");
  EXPECT_STREQ(s.file, "/opt/hosts/usb_box_trace.conf");
  EXPECT_STREQ(s.problem, "line 2: unknown setting 'bogus'");
}

// The choice is made for each setting by itself: the driver comes from the environment, while the
// trace, whose variable is empty, comes from the file.
TEST_F(read_settings_test, prefers_the_environment_named_after_the_driver_in_upper_case) {
  fake::the_world().files["/opt/hosts/usb_box_trace.conf"] = "driver=/a.so\ntrace=/b.log\n";
  fake::the_world().environment["USB_BOX_TRACE_DRIVER"] = "/from/env.so";
  fake::the_world().environment["USB_BOX_TRACE_FILE"] = "";  // empty: not set
  const settings s = read();
  EXPECT_STREQ(s.driver, "/from/env.so");
  EXPECT_STREQ(s.trace, "/b.log");
}

TEST_F(read_settings_test, reads_a_file_past_its_first_16384_bytes) {
  // Comments, then the setting: all of it is read.
  std::string text;
  while (text.size() < 60000) text += "# " + std::string(70, 'c') + "\n";
  text += "driver = /far/libusb_box.so\n";
  fake::the_world().files["/opt/hosts/usb_box_trace.conf"] = text;
  const settings s = read();
  EXPECT_STREQ(s.driver, "/far/libusb_box.so");
  EXPECT_STREQ(s.problem, "");
}

TEST_F(read_settings_test, says_a_file_too_long_is_not_read) {
  std::string text = "driver = /near/libusb_box.so\n";
  text += std::string(settings_text_max - text.size() + 1, '#');
  fake::the_world().files["/opt/hosts/usb_box_trace.conf"] = text;
  const settings s = read();
  EXPECT_STREQ(s.driver, "/opt/hosts/libusb_box.so");
  EXPECT_STREQ(s.file, "/opt/hosts/usb_box_trace.conf");
  EXPECT_STREQ(s.problem, "the file is longer than 65536 bytes: not read");
  // One byte less is read.
  text.pop_back();
  fake::the_world().files["/opt/hosts/usb_box_trace.conf"] = text;
  EXPECT_STREQ(read().driver, "/near/libusb_box.so");
}

TEST_F(read_settings_test, paths_that_do_not_fit_stay_inside_their_fields) {
  // A tracer in a folder whose path leaves no room for the file names.
  const std::string folder = "/" + std::string(path_max - 8, 'f') + "/";
  fake::the_world().environment["USB_BOX_TRACE_FILE"] = std::string(path_max + 10, 't');
  auto s = std::make_unique<guarded<settings>>();
  const std::string tracer = folder + "libusb_box_trace.so";
  read_settings({"usb_box", "libusb_box.so", tracer.c_str()}, s->value);
  EXPECT_TRUE(s->intact());
  for (const char* field : {s->value.driver, s->value.trace, s->value.file, s->value.problem}) {
    EXPECT_LT(strnlen(field, path_max), path_max);
  }
}

// Here the tracer bears the driver's own file name, so the default beside it would be the tracer
// itself; the file points to the driver in another folder.
TEST_F(read_settings_test, finds_windows_files_by_either_separator) {
  fake::the_world().windows = true;
  fake::the_world().files["C:\\Program Files\\Host\\usb_box_trace.conf"] =
      "driver=real\\usb_box.dll\r\ntrace=D:\\traces\\t.txt\r\n";
  settings s{};
  read_settings({"usb_box", "usb_box.dll", "C:\\Program Files\\Host\\usb_box.dll"}, s);
  EXPECT_STREQ(s.driver, "C:\\Program Files\\Host\\real\\usb_box.dll");
  EXPECT_STREQ(s.trace, "D:\\traces\\t.txt");
}

}  // namespace
}  // namespace systemepc::tracer
