// The frame's "key = value" reader and a driver's configuration: the
// reader's rules line by line, the last setting of a key, where the file
// is looked for, integers, and the problem a driver can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/reader.h"

namespace systemepc::config {
namespace {

struct line_case {
  const char* line;
  fault problem;
  const char* key;
  const char* value;
};

const line_case line_cases[] = {
    {"port = /dev/ttyUSB0", fault::none, "port", "/dev/ttyUSB0"},
    {"  speed\t=\t19200  # the meter's default", fault::none, "speed", "19200"},
    {"name = a value with blanks", fault::none, "name", "a value with blanks"},
    {"empty =", fault::none, "empty", ""},
    {"path = C:\\logs\\x.txt", fault::none, "path", "C:\\logs\\x.txt"},
    {"quoted = \" kept # kept \"", fault::none, "quoted", " kept # kept "},
    {"escaped = \"a\\\"b\\\\c\\n\"", fault::none, "escaped", "a\"b\\c\\n"},
    {"after = \"x\"   # fine", fault::none, "after", "x"},
    {"equals = a=b", fault::none, "equals", "a=b"},
    {"no equals here", fault::no_equals, "", ""},
    {"key # = value", fault::no_equals, "", ""},
    {" = value", fault::no_key, "", ""},
    {"open = \"never closed", fault::unclosed_quote, "open", ""},
    {"open = \"escaped end\\\"", fault::unclosed_quote, "open", ""},
    {"two = \"a\" \"b\"", fault::after_quote, "two", ""},
};

TEST(config_reader, reads_each_line_by_its_rules) {
  for (const line_case& c : line_cases) {
    reader lines(c.line);
    setting s;
    char room[64];
    ASSERT_TRUE(lines.next(s, room, sizeof room)) << c.line;
    EXPECT_EQ(s.problem, c.problem) << c.line;
    EXPECT_EQ(s.key, c.key) << c.line;
    EXPECT_EQ(s.value, c.value) << c.line;
    EXPECT_EQ(s.line, 1);
    EXPECT_FALSE(lines.next(s, room, sizeof room));
  }
}

TEST(config_reader, skips_blank_and_comment_lines_and_numbers_the_rest) {
  const char* text = "# head\r\n\r\n   \t\n  # indented\nfirst = 1\r\nbad\n\nlast = \"x\"";
  reader lines(text);
  setting s;
  char room[16];
  std::vector<std::pair<int, fault>> seen;
  while (lines.next(s, room, sizeof room)) seen.emplace_back(s.line, s.problem);
  const std::vector<std::pair<int, fault>> want = {
      {5, fault::none}, {6, fault::no_equals}, {8, fault::none}};
  EXPECT_EQ(seen, want);
}

TEST(config_reader, a_value_is_written_inside_its_room_or_refused) {
  for (const char* line : {"k = 1234567", "k = \"1234567\"", "k = \"12\\\\3456\""}) {
    char room[10];
    std::memset(room, '#', sizeof room);
    reader lines(line);
    setting s;
    ASSERT_TRUE(lines.next(s, room, 8));
    EXPECT_EQ(s.problem, fault::none) << line;
    EXPECT_EQ(room[7], '\0') << line;
    EXPECT_EQ(room[8], '#') << line;
    reader again(line);
    ASSERT_TRUE(again.next(s, room, 7));
    EXPECT_EQ(s.problem, fault::too_long) << line;
    EXPECT_EQ(s.key, "k");
    EXPECT_EQ(room[7], '\0') << line;  // untouched past the room since the first read
    EXPECT_EQ(room[8], '#') << line;
  }
}

TEST(config_reader, finds_the_last_good_setting_of_a_key) {
  const char* text =
      "port = COM1\nspeed = 9600\nport = \"COM 7\"\nport = \"broken\nother = x\n"
      "long = 123456789\nlong = 12\n";
  char out[8];
  EXPECT_TRUE(find(text, "port", out, sizeof out));
  EXPECT_STREQ(out, "COM 7");
  EXPECT_TRUE(find(text, "long", out, sizeof out));
  EXPECT_STREQ(out, "12");
  EXPECT_FALSE(find(text, "nothing", out, sizeof out));
  EXPECT_FALSE(find("long = 123456789", "long", out, sizeof out));
  // A longer value that came later is the value, and does not fit.
  EXPECT_FALSE(find("a = 1\na = 123456789", "a", out, sizeof out));
}

struct name_case {
  const char* path;
  bool windows;
  const char* name;
  const char* beside;
  const char* system;
};

const name_case name_cases[] = {
    {"/usr/lib/x86_64-linux-gnu/libbenchdmm.so", false, "benchdmm",
     "/usr/lib/x86_64-linux-gnu/benchdmm.conf", "/etc/benchdmm.conf"},
    {"/opt/x/libthermo-box.so.1", false, "thermo-box", "/opt/x/thermo-box.conf",
     "/etc/thermo-box.conf"},
    {"/opt/x/libx.so", false, "x", "/opt/x/x.conf", "/etc/x.conf"},
    {"/opt/x/lib.so", false, "", nullptr, nullptr},
    {"C:\\Program Files\\Lab\\benchdmm.DLL", true, "benchdmm",
     "C:\\Program Files\\Lab\\benchdmm.conf", nullptr},
    {"D:/x/meter.dll", true, "meter", "D:/x/meter.conf", nullptr},
    {"", false, "", nullptr, nullptr},
};

TEST(config_paths, look_beside_the_library_then_in_etc_on_linux) {
  for (const name_case& c : name_cases) {
    EXPECT_EQ(paths::driver_name(c.path, c.windows), c.name) << c.path;
    char out[256];
    const char* want[] = {c.beside, c.system};
    for (int i = 0; i < 3; ++i) {
      const char* expected = i < 2 ? want[i] : nullptr;
      const bool found = paths::location(c.path, c.windows, i, out, sizeof out);
      ASSERT_EQ(found, expected != nullptr) << c.path << " #" << i;
      if (expected != nullptr) {
        EXPECT_STREQ(out, expected);
      }
    }
  }
  char small[12];
  EXPECT_FALSE(paths::location("/opt/x/libbenchdmm.so", false, 0, small, sizeof small));
}

// Files by path, and the paths asked for.
struct fake_files {
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;

  static long read(void* context, const char* path, char* out, std::size_t size) noexcept {
    auto* self = static_cast<fake_files*>(context);
    self->asked.push_back(path);
    const auto found = self->files.find(path);
    if (found == self->files.end()) return -1;
    const std::size_t n = std::min(size, found->second.size());
    std::memcpy(out, found->second.data(), n);
    return static_cast<long>(n);
  }
  file_source source() { return {this, &fake_files::read}; }
};

class configuration_test : public ::testing::Test {
 protected:
  std::unique_ptr<configuration> c = std::make_unique<configuration>();
  fake_files files;
};

TEST_F(configuration_test, prefers_the_file_beside_the_library) {
  files.files["/etc/meter.conf"] = "port = /dev/ttyS0\n";
  c->read("/usr/lib/libmeter.so", false, files.source());
  char port[32];
  EXPECT_TRUE(c->value("port", port, sizeof port));
  EXPECT_STREQ(port, "/dev/ttyS0");
  EXPECT_EQ(c->file(), "/etc/meter.conf");
  EXPECT_EQ(files.asked, (std::vector<std::string>{"/usr/lib/meter.conf", "/etc/meter.conf"}));

  files.files["/usr/lib/meter.conf"] = "port = /dev/ttyUSB1\n";
  files.asked.clear();
  c->read("/usr/lib/libmeter.so", false, files.source());
  EXPECT_TRUE(c->value("port", port, sizeof port));
  EXPECT_STREQ(port, "/dev/ttyUSB1");
  EXPECT_EQ(files.asked, std::vector<std::string>{"/usr/lib/meter.conf"});
}

TEST_F(configuration_test, without_a_file_nothing_is_set) {
  c->read("C:\\x\\meter.dll", true, files.source());
  EXPECT_EQ(files.asked, std::vector<std::string>{"C:\\x\\meter.conf"});
  char out[8];
  EXPECT_FALSE(c->value("port", out, sizeof out));
  EXPECT_EQ(c->file(), "");
  EXPECT_EQ(c->problem(), "");
}

struct integer_case {
  const char* value;
  bool integer;
  std::int64_t number;
};

const integer_case integer_cases[] = {
    {"19200", true, 19200},
    {"-5", true, -5},
    {"+7", true, 7},
    {"9223372036854775807", true, INT64_MAX},
    {"-9223372036854775808", true, INT64_MIN},
    {"9223372036854775808", false, 0},
    {"-9223372036854775809", false, 0},
    {"12 ms", false, 0},
    {"1.5", false, 0},
    {"0x10", false, 0},
    {"-", false, 0},
    {"", false, 0},
};

TEST_F(configuration_test, reads_integers_of_64_bits_and_refuses_the_rest) {
  for (const integer_case& t : integer_cases) {
    c->take(std::string("n = ") + t.value + "\n", "/x.conf");
    std::int64_t n = 42;
    EXPECT_EQ(c->integer("n", n), t.integer) << t.value;
    EXPECT_EQ(n, t.integer ? t.number : 42) << t.value;
  }
  std::int64_t n = 0;
  EXPECT_FALSE(c->integer("absent", n));
}

TEST_F(configuration_test, names_its_first_bad_line) {
  c->take("ok = 1\n\nport = \"COM5\nspeed\n", "/x.conf");
  EXPECT_EQ(c->problem(), "line 3: a quote not closed: port = \"COM5");
  char out[8];
  EXPECT_TRUE(c->value("ok", out, sizeof out));
  EXPECT_FALSE(c->value("port", out, sizeof out));
}

TEST_F(configuration_test, a_file_too_long_is_not_read_and_said_so) {
  std::string text = "port = COM5\n";
  text += std::string(text_max - text.size(), '#');
  files.files["/l/meter.conf"] = text;
  c->read("/l/libmeter.so", false, files.source());
  char out[8];
  EXPECT_TRUE(c->value("port", out, sizeof out));
  EXPECT_EQ(c->problem(), "");
  files.files["/l/meter.conf"] = text + "#";
  c->read("/l/libmeter.so", false, files.source());
  EXPECT_FALSE(c->value("port", out, sizeof out));
  EXPECT_EQ(c->problem(), "longer than 65536 bytes: not read");
  EXPECT_EQ(c->file(), "/l/meter.conf");
}

}  // namespace
}  // namespace systemepc::config
