// The built tracer loaded as a host loads a driver, in front of this
// driver, of a fake driver that keeps what it receives, and of no driver at
// all: the answers are the driver's, unchanged; the trace holds each call
// with the exact bits of its arguments and result; overlapping calls, a
// missing driver and, on 32-bit x86 Windows, wrong conventions are noted.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "argument_choice.h"
#include "bits.h"
#include "entry_points/table.h"
#include "host/call.h"
#include "host/library.h"
#include "host/value.h"
#include "host_os.h"
#include "traced_library.h"

namespace systemepc::tracer_test {
namespace {

namespace ep = entry_points;
namespace fs = std::filesystem;

// A call through the address of the entry point's export (the tracer's or
// a driver's), with its exact type.
host::value call(void* address, const ep::entry_point& e, std::span<const host::value> arguments) {
  return host::call(e, address, arguments);
}
// A braced list such as {1} does not convert to a span by itself, so this overload takes the list
// and passes a view of it on. The list's array lives until the caller's full expression ends,
// which covers the whole call.
host::value call(void* address, const ep::entry_point& e,
                 std::initializer_list<host::value> arguments) {
  return host::call(e, address, std::span<const host::value>(arguments.begin(), arguments.size()));
}

using testing::bits_of;

// A value as the trace writes it; the decimal of a double only as far as
// it must read back to the same bits, which is checked apart.
std::string shown(const host::value& v) {
  std::ostringstream out;
  switch (host::kind_of(v)) {
    case ep::kind::integer:
      out << "i:" << std::get<int>(v);
      break;
    case ep::kind::real: {
      char hex[19];
      // Sixteen digits with leading zeros and the terminator take 17 of the 19 bytes. The width is
      // fixed because checked_call_line reads exactly sixteen digits after the slash.
      std::snprintf(hex, sizeof hex, "%016llx",
                    static_cast<unsigned long long>(bits_of(std::get<double>(v))));
      out << "d:*/0x" << hex;
      break;
    }
    case ep::kind::text:
      // Null must be told apart from the empty text, which is written as s:"" with its quotes; the
      // loop below would also read through the null pointer.
      if (std::get<const char*>(v) == nullptr) {
        out << "s:null";
        break;
      }
      out << "s:\"";
      for (const char* p = std::get<const char*>(v); *p != 0; ++p) {
        // Where char is signed, the byte 0xE8 would be a negative number, and the %02x below would
        // print it as ffffffe8 and be cut off by the buffer instead of giving e8.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
          out << '\\' << *p;
        } else if (c >= 0x20 && c < 0x7F) {
          out << *p;
        } else {
          // A backslash, an x, two hex digits and the terminator fill the five bytes exactly.
          char escaped[5];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
          out << escaped;
        }
      }
      out << '"';
      break;
  }
  return out.str();
}

// A trace line's values with each double's decimal checked against its
// bits and replaced by '*', and everything from " thread=" on cut off.
std::string checked_call_line(const std::string& whole) {
  // The thread and the times differ from run to run, so they are left out of the comparison. A
  // line without " thread=" is kept whole, since substr then runs to the end.
  const std::string line = whole.substr(0, whole.find(" thread="));
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find(" d:", from)) != std::string::npos;) {
    const std::size_t begin = at + 3, slash = line.find("/0x", begin);
    const std::string decimal = line.substr(begin, slash - begin);
    const std::uint64_t wanted = std::stoull(line.substr(slash + 3, 16), nullptr, 16);
    // With the sign bit masked off, the bit patterns of doubles order like integers: infinity is
    // 0x7FF0000000000000 and whatever lies above it is a NaN. Testing the integer keeps the NaN
    // out of floating-point registers.
    const bool is_nan = (wanted & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000;
    double read = 0.0;
    if (decimal == "inf" || decimal == "-inf") {
      read = decimal[0] == '-' ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
    } else if (decimal != "nan") {
      std::from_chars(decimal.data(), decimal.data() + decimal.size(), read);
    }
    // The decimal of a NaN says nothing about its sign or payload, so only the word is checked
    // here. Its exact bits are still compared, through the hex digits kept in the result.
    EXPECT_TRUE(is_nan ? decimal == "nan" : bits_of(read) == wanted) << decimal << " in " << line;
    out.append(line, from, begin - from);
    out += '*';
    from = slash;
  }
  out.append(line, from, std::string::npos);
  return out;
}

// The top bit of the fraction is clear, which makes this NaN a signalling one. A copy through an
// x87 register would set that bit and turn the pattern into 0x7FFC000000000001, so a tracer that
// handled doubles as numbers on the way would be caught by the bit comparison.
const double signalling_nan = std::bit_cast<double>(std::uint64_t{0x7FF4000000000001});
// A quiet NaN with its sign set and 0x123 in its low bits, so a forwarder that replaced it with a
// standard NaN would lose both and fail.
const double negative_nan = std::bit_cast<double>(std::uint64_t{0xFFF8000000000123});

// The sets gather values that careless forwarding or printing would change: both ends of int,
// negative zero, the smallest subnormal, NaNs with payloads, and texts with quotes, a backslash
// and bytes outside ASCII. The second set pairs a null text with an empty one. The lowest int is
// written as a subtraction because 2147483648 does not fit an int literal.
const testing::argument_choice fake_arguments[] = {
    {7, -1, 0.1, -0.0, "7", "Syst\xE8me \"x\\\" \x01"},
    {-2147483647 - 1, 2147483647, signalling_nan, 5e-324, nullptr, ""},
    {0, 1000000, negative_nan, 1e300, "$FF", "-inf"},
};

// The test reads this record straight out of the fake driver's memory, through the address of the
// symbol fake_last_call. Its fields, their order and their sizes must therefore match the fake's
// own record. The two slots of bits take the arguments in order, in the form that value_bits
// gives.
struct fake_call {
  char name[16];
  int count;
  std::uint64_t bits[2];
};

// Makes any value comparable as 64 bits. An int is widened without its sign, so -1 gives
// 0x00000000FFFFFFFF; a double gives its pattern, so NaNs compare equal to themselves; a text
// gives its address, so an equal copy elsewhere does not pass for the same text.
std::uint64_t value_bits(const host::value& v) {
  switch (host::kind_of(v)) {
    case ep::kind::integer:
      return static_cast<std::uint32_t>(std::get<int>(v));
    case ep::kind::real:
      return bits_of(std::get<double>(v));
    case ep::kind::text:
      break;
  }
  return reinterpret_cast<std::uintptr_t>(std::get<const char*>(v));
}

TEST(tracer_library, forwards_every_argument_unchanged_and_traces_its_bits) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  // The test holds its own reference to the fake before the tracer loads the same path. Both then
  // use one loaded instance, so the record found here is the one that calls through the tracer
  // fill.
  host::library fake(bin(FAKE_DRIVER_FILE));
  ASSERT_TRUE(fake.loaded()) << fake.error();
  auto* last = static_cast<fake_call*>(fake.symbol("fake_last_call"));
  ASSERT_NE(last, nullptr);
  std::vector<std::string> expected;
  {
    // The inner scope ends the tracer's life before the trace is read, because the unload line
    // checked at the end is written only then.
    traced tracer(bin(TRACER_FILE), bin(FAKE_DRIVER_FILE).c_str(), trace);
    ASSERT_TRUE(tracer.loaded());
    for (const testing::argument_choice& set : fake_arguments) {
      for (const ep::entry_point& e : ep::all) {
        const testing::argument_list arguments = testing::arguments_for(e, set);
        const ep::parameter_list p = ep::parameters(e.signature);
        void* traced_entry = tracer.entry(e.name);
        ASSERT_NE(traced_entry, nullptr) << e.name;
        // The traced call goes first and the record is checked before the direct call below, which
        // overwrites it with the same arguments and would hide a forwarding error.
        const host::value through = call(traced_entry, e, arguments);
        // The fake got exactly what was passed, texts at the same address.
        ASSERT_EQ(std::string(last->name), e.name);
        ASSERT_EQ(last->count, p.count) << e.name;
        for (int i = 0; i < p.count; ++i) {
          EXPECT_EQ(last->bits[i], value_bits(arguments.values[i])) << e.name << " " << i;
        }
        // And the host got exactly what the fake answered.
        const host::value direct = call(fake.symbol(std::string(e.name).c_str()), e, arguments);
        EXPECT_EQ(value_bits(through), value_bits(direct)) << e.name;

        std::ostringstream line;
        // The number is the count of traced calls so far plus one. The direct calls to the fake
        // bypass the tracer and take no number.
        line << "call " << expected.size() + 1 << " " << e.name;
        for (int i = 0; i < p.count; ++i) line << " " << shown(arguments.values[i]);
        line << " -> " << shown(direct);
        expected.push_back(line.str());
      }
    }
  }
  fake.unload();
  const std::string text = read_file(trace);
  std::vector<std::string> calls;
  for (const std::string& l : lines_starting(text, "call ")) calls.push_back(checked_call_line(l));
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], expected[i]);
  EXPECT_EQ(lines_starting(text, "ready ").at(0), "ready nea=3 nead=3 neb=3 nsa=3 nsad=3 nsb=3");
  EXPECT_EQ(lines_starting(text, "unload calls=" + std::to_string(expected.size()) + " ").size(),
            1u);
}

// The driver is loaded by the first call, not by the tracer's own load (on
// Windows DllMain, under the loader's lock): the ready line comes with it.
TEST(tracer_library, loads_its_driver_at_the_first_call) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  const std::string fake = bin(FAKE_DRIVER_FILE);
  // The checks below tell when the driver gets loaded, which they could not do if something else
  // in the process already held it.
  ASSERT_FALSE(is_loaded(fake)) << "another test left the fake driver loaded";
  {
    traced tracer(bin(TRACER_FILE), fake.c_str(), trace);
    ASSERT_TRUE(tracer.loaded());
    EXPECT_FALSE(is_loaded(fake));
    // The single line is the load line; a ready line here would mean that the driver had been
    // loaded too early.
    EXPECT_EQ(lines_of(read_file(trace)).size(), 1u) << read_file(trace);
    EXPECT_EQ(std::get<int>(call(tracer.entry("ea"), *ep::find("ea"), {1})), 3);
    EXPECT_TRUE(is_loaded(fake));
    EXPECT_EQ(std::get<int>(call(tracer.entry("eb"), *ep::find("eb"), {2})), 6);
  }
  EXPECT_FALSE(is_loaded(fake)) << "the tracer's unload releases the driver";
  const std::vector<std::string> lines = lines_of(read_file(trace));
  ASSERT_EQ(lines.size(), 5u) << read_file(trace);
  EXPECT_EQ(lines[0].rfind("load format=1 ", 0), 0u);
  EXPECT_EQ(lines[1], "ready nea=3 nead=3 neb=3 nsa=3 nsad=3 nsb=3");
  EXPECT_EQ(lines[2].rfind("call 1 ea i:1 -> i:3 ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("call 2 eb i:2 -> i:6 ", 0), 0u);
  EXPECT_EQ(lines[4].rfind("unload calls=2 ", 0), 0u);
}

// Arguments the real driver answers the same way twice in a row: channel 3
// (no clock, no CD tray), values it echoes.
const testing::argument_choice steady_arguments{3, 5, 3.0, 0.25, "3", "0.25"};

TEST(tracer_library, answers_what_the_driver_answers) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  host::library driver(bin(DRIVER_FILE));
  ASSERT_TRUE(driver.loaded()) << driver.error();
  int calls = 0;
  {
    traced tracer(bin(TRACER_FILE), bin(DRIVER_FILE).c_str(), trace);
    ASSERT_TRUE(tracer.loaded());
    for (const ep::entry_point& e : ep::all) {
      // On Windows the calibration notice waits for its OK button.
      if (windows() && e.stem == "calibration") continue;
      const testing::argument_list arguments = testing::arguments_for(e, steady_arguments);
      const host::value through = call(tracer.entry(e.name), e, arguments);
      // Copied first: the driver's next text result takes the same buffer.
      const auto* through_text = std::get_if<const char*>(&through);
      const std::string through_copy =
          through_text != nullptr && *through_text != nullptr ? *through_text : "";
      const host::value direct = call(driver.symbol(std::string(e.name).c_str()), e, arguments);
      ++calls;
      if (through_text != nullptr) {
        ASSERT_NE(*through_text, nullptr) << e.name;
        EXPECT_EQ(through_copy, std::get<const char*>(direct)) << e.name;
      } else {
        EXPECT_EQ(value_bits(through), value_bits(direct)) << e.name;
      }
    }
  }
  driver.unload();
  const std::string text = read_file(trace);
  EXPECT_EQ(lines_starting(text, "call ").size(), static_cast<std::size_t>(calls));
  EXPECT_EQ(lines_starting(text, "ready ").at(0), "ready nea=3 nead=3 neb=2 nsa=1 nsad=2 nsb=3");
  EXPECT_EQ(lines_starting(text, "call 1 calibration ").empty(), windows());
}

TEST(tracer_library, notes_a_call_from_a_second_thread_while_the_first_runs) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  host::library fake(bin(FAKE_DRIVER_FILE));
  ASSERT_TRUE(fake.loaded()) << fake.error();
  auto* waiting = static_cast<std::atomic<int>*>(fake.symbol("fake_waiting"));
  auto release = fake.get<void()>("fake_release");
  ASSERT_TRUE(waiting != nullptr && release != nullptr);
  {
    traced tracer(bin(TRACER_FILE), bin(FAKE_DRIVER_FILE).c_str(), trace);
    const ep::entry_point& ea = *ep::find("ea");
    const ep::entry_point& eb = *ep::find("eb");
    // The fake holds a call with channel 1000 until fake_release is called. The wait below ends
    // once the fake reports the call as waiting inside it, so the call to eb is sure to start
    // while ea is still running.
    std::thread first([&] { call(tracer.entry("ea"), ea, {1000}); });
    while (waiting->load() == 0) std::this_thread::yield();
    call(tracer.entry("eb"), eb, {1});
    release();
    first.join();
    // Made after the join, so nothing overlaps it. It shows that the tracer stops noting an
    // overlap once the first call has ended.
    call(tracer.entry("eb"), eb, {1});
  }
  fake.unload();
  const std::string text = read_file(trace);
  const std::vector<std::string> notes = lines_starting(text, "note ");
  // The overlap, with the call that overlapped; then channel 1000 of ea.
  ASSERT_EQ(notes.size(), 2u) << text;
  EXPECT_EQ(notes[1].rfind("note 1 channel 1000 is not one the driver names", 0), 0u) << text;
  // The OS chooses the thread's number, so it is read from ea's own line, up to the next space, to
  // build the note expected of eb.
  const std::string first_thread =
      lines_starting(text, "call 1 ea i:1000 -> i:3000 thread=")
          .at(0)
          .substr(std::string("call 1 ea i:1000 -> i:3000 thread=").size());
  EXPECT_EQ(notes[0], "note 2 overlap started while call 1 (ea, thread " +
                          first_thread.substr(0, first_thread.find(' ')) +
                          ") was running: the interface takes one call at a time");
  // The call that overlapped returned first, and its line came first.
  const std::vector<std::string> calls = lines_starting(text, "call ");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].rfind("call 2 eb i:1 -> i:3 ", 0), 0u);
  EXPECT_EQ(calls[2].rfind("call 3 eb i:1 -> i:3 ", 0), 0u);
}

// Many threads calling at once: every call has its whole line, each
// thread's in the order it made them, none torn or lost, and the file ends
// with the last line (no padding left at unload).
TEST(tracer_library, every_line_of_many_threads_at_once_is_whole) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  constexpr int threads = 8, calls = 5000;
  {
    traced tracer(bin(TRACER_FILE), bin(FAKE_DRIVER_FILE).c_str(), trace);
    const ep::entry_point& ea = *ep::find("ea");
    void* entry = tracer.entry("ea");
    ASSERT_NE(entry, nullptr);
    std::vector<std::thread> all;
    for (int t = 0; t < threads; ++t) {
      all.emplace_back([&, t] {
        for (int i = 0; i < calls; ++i) call(entry, ea, {(t + 1) * 100000 + i});
      });
    }
    for (std::thread& t : all) t.join();
    tracer.close();
  }
  const std::string text = read_file(trace);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\0'), std::string::npos);
  std::vector<int> next(threads, 0);
  int call_lines = 0;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("note ", 0) == 0) {
      ASSERT_TRUE(line.find(" overlap started while call ") != std::string::npos ||
                  line.find(" is not one the driver names (nea names 0 to 2)") != std::string::npos)
          << line;
      continue;
    }
    if (line.rfind("call ", 0) != 0) continue;
    ++call_lines;
    const std::size_t at = line.find(" ea i:");
    ASSERT_NE(at, std::string::npos) << line;
    const int channel = std::stoi(line.substr(at + 6));
    const int t = channel / 100000 - 1, i = channel % 100000;
    ASSERT_TRUE(t >= 0 && t < threads) << line;
    ASSERT_EQ(i, next[t]) << "thread " << t << ": " << line;
    ++next[t];
    const std::string rest = " -> i:" + std::to_string(3 * channel) + " thread=";
    ASSERT_EQ(line.find(rest), line.find(" -> ")) << line;
    ASSERT_NE(line.find(" dt="), std::string::npos) << line;
  }
  EXPECT_EQ(call_lines, threads * calls);
  EXPECT_EQ(lines_starting(text, "unload calls=" + std::to_string(threads * calls) + " ").size(),
            1u);
}

// Written in the form of an absolute path of the running OS. Both variants contain "nothing",
// which the test later looks for in the error line.
std::string missing_driver() {
  return windows() ? "C:\\nonexistent\\nothing.dll" : "/nonexistent/libnothing.so";
}

TEST(tracer_library, without_its_driver_says_why_and_answers_as_a_driver_without_channels) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  {
    traced tracer(bin(TRACER_FILE), missing_driver().c_str(), trace);
    ASSERT_TRUE(tracer.loaded());
    // A row with a text expects that text; a row without one expects the number, compared as int
    // or double by the entry point's result kind. Outputs give back what they were sent, as the
    // driver would: 0.1 passes through single precision and comes back as 0.1000000015 at ten
    // decimals, "$FF" is read as hexadecimal 255, and 0.5 sent to a digital output gives 1.0.
    const struct {
      const char* name;
      testing::argument_choice arguments;
      const char* text;
      double number;
    } cases[] = {
        {"ea", {.first_int = 4}, nullptr, 777},
        {"cead", {.first_int = 1}, nullptr, -777.0},
        {"stdeadouble", {.first_double = 1.0}, nullptr, -777.0},
        {"ceadstr", {.first_text = "1"}, "-777.0000000000", 0},
        {"stdeb", {.first_int = 0}, nullptr, 0},
        {"cebstr", {.first_text = "0"}, "0.0000000000", 0},
        {"sa", {.first_int = 1, .second_int = 42}, nullptr, 42},
        {"csadstr", {.first_text = "1", .second_text = "0.1"}, "0.1000000015", 0},
        {"sbdouble", {.first_double = 1.0, .second_double = 0.5}, nullptr, 1.0},
        {"stdsbstr", {.first_text = "1", .second_text = "$FF"}, "255", 0},
        {"rsad", {.first_int = 1}, nullptr, 0.0},
        {"nea", {.first_int = 0}, "", 0},
        {"cnsbstr", {.first_text = "0"}, "", 0},
        {"titre", {}, "", 0},
        {"cdetail", {}, "", 0},
        {"calibration", {.first_text = "x"}, "", 0},
    };
    for (const auto& c : cases) {
      const ep::entry_point& e = *ep::find(c.name);
      const host::value r = call(tracer.entry(c.name), e, testing::arguments_for(e, c.arguments));
      if (c.text != nullptr) {
        ASSERT_NE(std::get<const char*>(r), nullptr) << c.name;
        EXPECT_STREQ(std::get<const char*>(r), c.text) << c.name;
      } else if (ep::result_kind(e.signature) == ep::kind::integer) {
        EXPECT_EQ(std::get<int>(r), c.number) << c.name;
      } else {
        EXPECT_EQ(std::get<double>(r), c.number) << c.name;
      }
    }
  }
  const std::string text = read_file(trace);
  const std::vector<std::string> errors = lines_starting(text, "error driver \"");
  // One error for sixteen calls: a failed load is reported once and not tried again at each call.
  // The calls themselves are still traced.
  ASSERT_EQ(errors.size(), 1u) << text;
  EXPECT_NE(errors[0].find("nothing"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("\" not loaded: \""), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("every call answers as a driver without channels"), std::string::npos);
  EXPECT_EQ(lines_starting(text, "call ").size(), 16u);
}

TEST(tracer_library, told_to_trace_itself_refuses_and_answers_as_a_driver_without_channels) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  {
    // The driver's path is the tracer's own, so forwarding would have each entry point call itself
    // without end. The answer 777 shows that the call was answered on the spot instead.
    traced tracer(bin(TRACER_FILE), bin(TRACER_FILE).c_str(), trace);
    ASSERT_TRUE(tracer.loaded());
    EXPECT_EQ(std::get<int>(call(tracer.entry("ea"), *ep::find("ea"), {4})), 777);
  }
  const std::string text = read_file(trace);
  EXPECT_EQ(lines_starting(text, "error driver is this tracer itself").size(), 1u) << text;
}

// A host that loads the driver by its own name from its own folder: the
// tracer copied there under that name, its configuration file beside it.
TEST(tracer_library, copied_under_the_drivers_name_follows_its_configuration_file) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string copy = file_in(folder, DRIVER_FILE);
  fs::copy_file(bin(TRACER_FILE), copy);
  {
    std::ofstream conf(file_in(folder, "systemepc_trace.conf"), std::ios::binary);
    conf << "# the real driver, and the trace beside this file\n"
         << "driver = " << bin(DRIVER_FILE) << "\n"
         << "trace = host trace.log\n";
  }
  host::library host_library(copy);
  ASSERT_TRUE(host_library.loaded()) << host_library.error();
  const auto* titre =
      std::get<const char*>(call(host_library.symbol("titre"), *ep::find("titre"), {}));
  EXPECT_STREQ(titre, "R\xE9" "f\xE9rence du cadre");
  host_library.unload();
  const std::string text = read_file(file_in(folder, "host trace.log"));
  const std::vector<std::string> load_lines = lines_starting(text, "load format=1 ");
  ASSERT_EQ(load_lines.size(), 1u) << text;
  EXPECT_NE(load_lines[0].find(" settings=\""), std::string::npos) << load_lines[0];
  EXPECT_EQ(lines_starting(text, "error").size(), 0u) << text;
  EXPECT_EQ(lines_starting(text, "call 1 titre -> s:\"R\\xe9f\\xe9rence du cadre\" ").size(), 1u)
      << text;
}

}  // namespace
}  // namespace systemepc::tracer_test
