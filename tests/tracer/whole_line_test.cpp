// Every traced call gets whole lines, whatever its texts: the longest texts
// of the bytes that show longest, with every note a call can have, still
// end each line with its newline, each in the trace's notation; and a text
// another thread rewrites while the tracer reads it shows one of its states.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "entry_points/table.h"
#include "fake_os.h"
#include "trace/notation.h"
#include "tracer/call_entry.h"
#include "tracer/tracer.h"

namespace fake_driver {
std::map<std::string, void*> all_symbols();  // logic_test.cpp's driver
}

namespace systemepc::tracer {
namespace {

std::size_t index_of(std::string_view name) {
  return entry_points::index_of(*entry_points::find(name));
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);  // no newline: a line cut short
      break;
    }
    lines.push_back(text.substr(0, end + 1));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A call line's values, read back: each one in the notation, the texts
// with the count of bytes left out.
void expect_call_line(std::string_view line, std::string_view name, std::size_t text_length) {
  trace::reader r(line);
  ASSERT_TRUE(r.take("call 5 ")) << line.substr(0, 40);
  ASSERT_EQ(r.word(), name);
  const entry_points::entry_point& e = *entry_points::find(name);
  const int count = entry_points::parameters(e.signature).count;
  for (int i = 0; i <= count; ++i) {
    ASSERT_TRUE(r.take(i < count ? " " : " -> "));
    trace::value v;
    trace::shown_text shown;
    ASSERT_EQ(trace::read_value(r, v, shown), trace::fault::none) << r.rest().substr(0, 40);
    EXPECT_EQ(shown.size + shown.cut, text_length);
  }
  ASSERT_TRUE(r.take(" thread=1 t=")) << r.rest();
  EXPECT_TRUE(r.rest().ends_with(" dt=0.000001000\n")) << r.rest();
}

class whole_lines : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    fake::the_world().libraries["/fake/libfake.so"].symbols = fake_driver::all_symbols();
    load({"fake", "libfake.so", "/fake/libfake_trace.so"}, &own_entry_);
    use_driver();
  }
  void TearDown() override { unload(false); }

  const int own_entry_ = 0;
};

// Two text arguments and a text result of 3000 bytes each, showing 1, 2 or
// 4 characters a byte; four calls running meanwhile, a channel that is no
// channel number and not named, the driver's stack put back: one call line
// and seven notes, each whole.
TEST_F(whole_lines, every_call_gets_whole_lines_whatever_its_texts) {
  for (const char byte : {'a', '\\', '\x01', '\xff'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
    fake::reset();
    fake::the_world().libraries["/fake/libfake.so"].symbols = fake_driver::all_symbols();
    load({"fake", "libfake.so", "/fake/libfake_trace.so"}, &own_entry_);
    use_driver();
    // "2.5" first: channel 2 read from a text that is no channel number.
    const std::string text = "2.5" + std::string(2997, byte);
    std::vector<value> running_arguments{value::of(1), {}};
    std::vector<call*> running;
    for (int i = 0; i < 4; ++i)
      running.push_back(new call(index_of("ea"), running_arguments.data(), {}));
    std::vector<value> arguments{value::of(text.c_str()), value::of(text.c_str()), {}};
    const entry_points::entry_point& e = *entry_points::find("csadstr");
    {
      call c(index_of("csadstr"), arguments.data(), {});
      c.entered();
      c.returned(expected_stack_delta(e.family, e.signature) + 4);
      c.finish(value::of(text.c_str()));
    }
    const std::string group = fake::the_world().appends.back();
    for (call* r : running) {
      r->entered();
      r->returned(0);
      r->finish(value::of(5));
      delete r;
    }
    ASSERT_LE(group.size(), trace::line::capacity);
    const std::vector<std::string_view> lines = lines_of(group);
    ASSERT_EQ(lines.size(), 8u) << group;
    expect_call_line(lines[0], "csadstr", text.size());
    for (std::size_t i = 1; i < 5; ++i) {
      EXPECT_TRUE(lines[i].starts_with("note 5 overlap started while call ")) << lines[i];
      EXPECT_TRUE(lines[i].ends_with(" takes one call at a time\n")) << lines[i];
    }
    // The rounded channel's note repeats the text as the call line shows it.
    const std::string_view shown =
        lines[0].substr(std::strlen("call 5 csadstr s:"), lines[0].find(" s:\"", 20) - 17);
    EXPECT_EQ(lines[5], "note 5 channel " + std::string(shown) +
                            " is not a channel number: the driver reads channel 2\n");
    EXPECT_EQ(lines[6], "note 5 channel 2 is not one the driver names (nsad names 0 to 1)\n");
    EXPECT_TRUE(lines[7].starts_with("note 5 driver csadstr removed ")) << lines[7];
    EXPECT_TRUE(lines[7].ends_with(": the tracer put the stack back\n")) << lines[7];
    unload(false);
  }
}

// A result string the driver rewrites from another thread while the tracer
// reads it, between "ab" and a text longer than a line shows: each line
// holds one of the two, as the reader takes it (a short text with +N it
// would refuse).
TEST(text_being_rewritten, shows_one_of_its_states) {
  std::string long_text(trace::text_shown + 10, 'c');
  std::vector<char> buffer(long_text.begin(), long_text.end());
  buffer.push_back('\0');
  std::atomic<bool> done{false};
  volatile char* const at = buffer.data() + 2;
  std::thread writer([&] {
    while (!done.load(std::memory_order_relaxed)) {
      *at = '\0';
      *at = 'c';
    }
  });
  int refused = 0;
  for (int i = 0; i < 1000000 && refused == 0; ++i) {
    trace::line l;
    l.add_text_value(buffer.data());
    trace::reader r(l.view());
    trace::value v;
    trace::shown_text shown;
    if (trace::read_value(r, v, shown) != trace::fault::none) ++refused;
  }
  done = true;
  writer.join();
  EXPECT_EQ(refused, 0);
}

}  // namespace
}  // namespace systemepc::tracer
