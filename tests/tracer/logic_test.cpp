// The tracer's lines and notes, against the recording fake of the OS and a
// driver made of functions of this program: what load writes for each way
// a driver can be missing, and what a call's line and notes say.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "entry_points/conventions.h"
#include "entry_points/table.h"
#include "fake_os.h"
#include "measured_call/measured_call.h"
#include "tracer/call_entry.h"
#include "tracer/tracer.h"

namespace fake_driver {

// Names for channels 0 and 1 of every list; 5, 2.5 and "text" elsewhere.
inline int channel_of() { return -1; }
// Only a channel passed as an int can be named. The double, text and no-argument overloads give
// -1, so reply answers those name functions with an empty string.
inline int channel_of(int channel) { return channel; }
inline int channel_of(double) { return -1; }
inline int channel_of(const char*) { return -1; }
// For two arguments the first is the channel; the second is ignored whatever its type.
template <class A, class B>
int channel_of(A a, B) {
  return channel_of(a);
}

// Builds the body shared by all the fake entry points: the result type R picks the branch at
// compile time, and stem matters for text results only. With stem "nea", channel 1 gives "name"
// and channel 2 gives "", which ends the list.
template <class R>
auto reply(std::string_view stem) {
  // The view is captured by value and points into the string literal the macro makes of the stem,
  // so it stays valid for as long as the lambda is used.
  return [stem](auto... arguments) -> R {
    if constexpr (std::is_same_v<R, const char*>) {
      // Stems that begin with n are the name lists; any other text entry point answers before its
      // arguments are looked at.
      if (!stem.starts_with('n')) return "text";
      const int channel = channel_of(arguments...);
      return channel == 0 || channel == 1 ? "name" : "";
    } else if constexpr (std::is_same_v<R, double>) {
      return 2.5;
    } else {
      return 5;
    }
  };
}

// Defines one function per entry of the list header, with the result type, calling convention and
// parameters of the real entry point, so the tracer can call it through the same pointer types.
// The macro is undefined right after because all_symbols includes the same header with another
// meaning for it.
#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                   \
  SYSTEMEPC_RESULT_##signature_ SYSTEMEPC_CONVENTION_##family_ name_                      \
      SYSTEMEPC_PARAMETERS_##signature_ noexcept {                                        \
    return reply<SYSTEMEPC_RESULT_##signature_>(#stem_) SYSTEMEPC_ARGUMENTS_##signature_; \
  }
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT

// Maps every listed name to the address of its fake. It expands the same list as the definitions
// above, so an entry point added to the list appears in both without an edit here.
std::map<std::string, void*> all_symbols() {
  return {
#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_) \
  {#name_, reinterpret_cast<void*>(&name_)},
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
  };
}

}  // namespace fake_driver

namespace systemepc::tracer {
namespace {

// The path that load derives from the names given in load_tracer below: the default driver's file
// name in the tracer's own folder. The fake OS knows the library under this exact text, so the two
// must change together.
constexpr const char* driver_path = "/fake/libfake.so";
// Only its address is used: a driver whose ea resolves to this address is taken for the tracer
// itself.
const int own_entry = 0;  // stands for the tracer's own ea

// The name must be one of the table's, since the result of find is dereferenced unchecked.
std::size_t index_of(std::string_view name) {
  return entry_points::index_of(*entry_points::find(name));
}

class tracer_logic : public ::testing::Test {
 protected:
  // The complete driver is installed but nothing is loaded yet, so a test can still change the
  // libraries, files, environment or refusals before it calls load_tracer.
  void SetUp() override {
    fake::reset();
    fake::the_world().libraries[driver_path].symbols = fake_driver::all_symbols();
  }
  // Also runs after tests that have unloaded already, so a second unload in a row must do no harm.
  void TearDown() override { unload(false); }

  // The first name is the root of the other names the tests use: /fake/fake_trace.log,
  // /fake/fake_trace.conf and the variable FAKE_TRACE_DRIVER. The folder comes from the third, the
  // tracer's own path.
  void load_tracer() { load({"fake", "libfake.so", "/fake/libfake_trace.so"}, &own_entry); }

  // The lines of one traced call, as an export makes it, times cut off; the
  // driver leaves the stack as its family should unless stack_delta says
  // otherwise.
  static constexpr int as_expected = -1000;
  // Takes the call through the steps of an export, in their order: driver ready, call constructed,
  // entered, returned, finish. The result is the single write of that call, its line followed by
  // its notes.
  std::string one_call(std::string_view name, std::vector<value> arguments, value result,
                       int stack_delta = as_expected, host_stack where = {}) {
    // The name must be in the table here too.
    const entry_points::entry_point& e = *entry_points::find(name);
    // The sentinel is replaced by what the family leaves: 0 for stdcall, which removes its
    // arguments, and minus their size for cdecl, such as -4 for cea with its one int.
    if (stack_delta == as_expected) stack_delta = expected_stack_delta(e.family, e.signature);
    // The extra empty value gives data() an element to point to even for an entry point without
    // parameters, such as titre. It is added before data() is taken, as growing the vector may
    // move its storage.
    arguments.push_back({});
    // The first use of the driver writes the ready line, so it has to come before the writes are
    // counted, or that line would count as one of the call's.
    use_driver();
    const std::size_t before = fake::the_world().appends.size();
    call c(index_of(name), arguments.data(), where);
    c.entered();
    c.returned(stack_delta);
    c.finish(result);
    EXPECT_EQ(fake::the_world().appends.size(), before + 1) << "one write per call";
    return without_times(fake::the_world().appends.back());
  }

  // Cuts each line from " thread=" up to its newline, which stays. The overlap note's "thread 1"
  // has no equals sign and is kept, and so are the times of an unload line, which names no thread.
  static std::string without_times(std::string text) {
    for (std::size_t at; (at = text.find(" thread=")) != std::string::npos;) {
      text.erase(at, text.find('\n', at) - at);
    }
    return text;
  }
};

TEST_F(tracer_logic, load_names_the_tracer_and_the_driver_and_the_first_call_loads_it) {
  load_tracer();
  EXPECT_EQ(fake::the_world().trace_paths, std::vector<std::string>{"/fake/fake_trace.log"});
  EXPECT_EQ(fake::the_world().trace(),
            "load format=1 pid=42 thread=1 tracer=\"/fake/libfake_trace.so\" "
            "driver=\"/fake/libfake.so\"\n");
  EXPECT_TRUE(fake::the_world().opened_libraries.empty()) << "nothing is loaded at load";
  // Entry points resolve at the first use_driver, not at load.
  EXPECT_EQ(real_entry(index_of("ea")), nullptr);

  // The second use finds the driver ready: it neither opens the library again nor writes another
  // ready line.
  use_driver();
  use_driver();
  EXPECT_EQ(fake::the_world().opened_libraries, std::vector<std::string>{driver_path});
  ASSERT_EQ(fake::the_world().appends.size(), 2u);
  // The fake lists name channels 0 and 1 and answer "" for channel 2, hence 2 for each of the six.
  EXPECT_EQ(fake::the_world().appends[1], "ready nea=2 nead=2 neb=2 nsa=2 nsad=2 nsb=2\n");
  EXPECT_NE(real_entry(index_of("ea")), nullptr);
}

// Two first calls at once: the second waits while the first loads the
// driver, which loads once; a call from the loading thread itself (the
// driver's load steps calling back) goes on without it instead of waiting
// for itself.
TEST_F(tracer_logic, the_driver_loads_once_when_two_threads_call_first_at_once) {
  load_tracer();
  std::thread second;
  std::atomic<bool> second_went_on{false};
  bool second_saw_ready = false;
  bool loading_thread_went_on = false;
  // The hook runs inside the first use_driver, on the loading thread, so whatever it does happens
  // while the driver is half loaded.
  fake::the_world().while_opening = [&] {
    second = std::thread([&] {
      use_driver();
      // Looked up right after use_driver returns and before the flag is set; the plain bool is
      // read only after the join, which orders the two threads.
      second_saw_ready = fake::the_world().trace().find("\nready ") != std::string::npos;
      second_went_on = true;
    });
    // The second caller waits, yielding, until the load ends.
    const int yields = fake::the_world().yields.load();
    // Three more yields counted by the fake OS show that the second caller is waiting in the
    // tracer; this loop's own yields go past the fake and are not counted. The flag ends the loop
    // if the second caller did not wait, so the test then fails instead of hanging.
    while (fake::the_world().yields.load() < yields + 3 && !second_went_on) {
      std::this_thread::yield();
    }
    // If this call waited for the load to end, it would wait for the hook it is made from and
    // never return.
    use_driver();
    loading_thread_went_on = true;
  };
  use_driver();
  second.join();
  EXPECT_EQ(fake::the_world().opened_libraries, std::vector<std::string>{driver_path});
  EXPECT_TRUE(loading_thread_went_on);
  EXPECT_TRUE(second_saw_ready) << "the second call went on before the driver was loaded";
  // The load line and one ready line.
  EXPECT_EQ(fake::the_world().appends.size(), 2u);
}

TEST_F(tracer_logic, load_tells_why_the_driver_cannot_be_used) {
  // library says whether the file exists at all, which tells a missing driver from one that
  // exports nothing; line is the whole text of the write that follows the load line.
  struct case_ {
    const char* what;
    std::map<std::string, void*> symbols;
    bool library;
    const char* line;
  };
  const std::map<std::string, void*> all = fake_driver::all_symbols();
  std::map<std::string, void*> most = all;
  most.erase("neb");
  most.erase("titre");
  // All names are present, but ea has the address given to load as the tracer's own. The
  // const_cast only fits the map's type; nothing is written through it.
  std::map<std::string, void*> self = all;
  self["ea"] = const_cast<int*>(&own_entry);
  const case_ cases[] = {
      {"missing",
       {},
       false,
       "error driver \"/fake/libfake.so\" not loaded: \"/fake/libfake.so: no such fake "
       "library\"; every call answers as a driver without channels\n"},
      {"no interface",
       {},
       true,
       "error driver exports none of the 99 entry points; every call answers as a driver "
       "without channels\nready nea=0 nead=0 neb=0 nsa=0 nsad=0 nsb=0\n"},
      {"two missing", most, true,
       "error driver lacks 2 of the 99 entry points: neb titre; their calls answer as a driver "
       "without channels\nready nea=2 nead=2 neb=0 nsa=2 nsad=2 nsb=2\n"},
      {"itself", self, true,
       "error driver is this tracer itself (/fake/libfake_trace.so): name the real driver; "
       "every call answers as a driver without channels\n"},
  };
  for (const case_& c : cases) {
    // Also drops the driver SetUp installed, so a case without a library finds none.
    fake::reset();
    if (c.library) fake::the_world().libraries[driver_path].symbols = c.symbols;
    load_tracer();
    use_driver();
    ASSERT_EQ(fake::the_world().appends.size(), 2u) << c.what;
    // The error and the ready line, where there is one, come in a single write. A driver that is
    // missing or is the tracer itself gets no ready line.
    EXPECT_EQ(fake::the_world().appends[1], c.line) << c.what;
    // Only the driver that lacks two names is used at all; the other three leave every call
    // without a real entry. The std::string makes this a comparison of text, not of pointers.
    EXPECT_EQ(real_entry(index_of("ea")) != nullptr, c.what == std::string("two missing"))
        << c.what;
    EXPECT_EQ(real_entry(index_of("neb")), nullptr) << c.what;
    // Ends this session before the next round resets the fake OS and loads again.
    unload(false);
  }
}

TEST_F(tracer_logic, load_reports_a_bad_configuration_line_and_follows_the_rest) {
  // The first line is good and the second is not. The error must not cost the driver setting, and
  // it arrives in the same write as the load line.
  fake::the_world().files["/fake/fake_trace.conf"] = "driver=libfake.so\ntracefile=x\n";
  load_tracer();
  EXPECT_EQ(fake::the_world().appends[0],
            "load format=1 pid=42 thread=1 tracer=\"/fake/libfake_trace.so\" "
            "settings=\"/fake/fake_trace.conf\" driver=\"/fake/libfake.so\"\n"
            "error settings: \"line 2: unknown setting 'tracefile'\"\n");
}

TEST_F(tracer_logic, traces_nothing_when_the_trace_cannot_be_opened_and_still_forwards) {
  // Set before load, since that is when the trace is opened.
  fake::the_world().refused_traces.push_back("/fake/fake_trace.log");
  load_tracer();
  use_driver();
  EXPECT_NE(real_entry(index_of("ea")), nullptr);
  call c(index_of("ea"), std::vector<value>{value::of(1)}.data(), {});
  c.entered();
  c.returned(0);
  c.finish(value::of(5));
  // Unloaded before the check, so that an unload line written without a trace would be caught as
  // well.
  unload(false);
  EXPECT_TRUE(fake::the_world().appends.empty());
}

TEST_F(tracer_logic, a_call_line_holds_every_argument_and_the_result_with_its_type) {
  load_tracer();
  // The byte E8 is outside ASCII and is written as an escape, which keeps the line plain ASCII.
  EXPECT_EQ(one_call("csadstr", {value::of("1"), value::of("0.1\xE8")}, value::of("0.1")),
            "call 1 csadstr s:\"1\" s:\"0.1\\xe8\" -> s:\"0.1\"\n");
  // -0.0 compares equal to 0.0, so the bit pattern after the slash is what pins the value down:
  // here the sign bit alone.
  EXPECT_EQ(one_call("stdsad", {value::of(1), value::of(-0.0)}, value::of(-0.0)),
            "call 2 stdsad i:1 d:-0.0/0x8000000000000000 -> d:-0.0/0x8000000000000000\n");
  EXPECT_EQ(one_call("titre", {}, value::of(static_cast<const char*>(nullptr))),
            "call 3 titre -> s:null\n");
  const std::string line = fake::the_world().appends.back();
  // Each reading of the fake clock is a microsecond later.
  EXPECT_NE(line.find(" thread=1 t="), std::string::npos) << line;
  // One microsecond is one step of the fake clock, so nothing may read the clock between the
  // readings taken on entering and on returning.
  EXPECT_NE(line.find(" dt=0.000001000\n"), std::string::npos) << line;
}

TEST_F(tracer_logic, notes_a_call_that_starts_while_another_is_running) {
  load_tracer();
  std::vector<value> text{value::of("x"), {}};
  // This call is left open while one_call makes another. Calls are numbered as they start but
  // written as they finish, so the line of call 2 comes before that of call 1.
  call first(index_of("calibration"), text.data(), {});
  first.entered();
  EXPECT_EQ(one_call("ea", {value::of(1)}, value::of(5)),
            "call 2 ea i:1 -> i:5\n"
            "note 2 overlap started while call 1 (calibration, thread 1) was running: the "
            "interface takes one call at a time\n");
  // 0 is what a stdcall entry point leaves, so no stack note follows. The overlap is noted on the
  // call that started second, not on this one.
  first.returned(0);
  first.finish(value::of("rien"));
  EXPECT_EQ(without_times(fake::the_world().appends.back()),
            "call 1 calibration s:\"x\" -> s:\"rien\"\n");
  // With the first call finished, nothing is running any more and no overlap is noted.
  EXPECT_EQ(one_call("ea", {value::of(1)}, value::of(5)), "call 3 ea i:1 -> i:5\n");
}

TEST_F(tracer_logic, notes_channels_that_are_no_channel_number_or_not_named) {
  load_tracer();
  // A quiet NaN given by its bits. The driver reads it as the smallest int, which is not a named
  // channel either, so that case gets two notes.
  const double nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
  // A channel can earn a note for not being a whole number, for not being named, or for both. The
  // real 0.5 is read as channel 1, which is named, so it gets the first note only; the text "0.5"
  // is read as channel 0. For the name lists themselves only the first kind applies: nea with 7
  // gets none, cneadouble with 1.5 does.
  const struct {
    const char* name;
    value argument;
    const char* notes;
  } cases[] = {
      {"ea", value::of(1), ""},
      {"ea", value::of(2), "note N channel 2 is not one the driver names (nea names 0 to 1)\n"},
      {"cead", value::of(-1),
       "note N channel -1 is not one the driver names (nead names 0 to 1)\n"},
      {"eadouble", value::of(0.5),
       "note N channel 0.5 is not a channel number: the driver reads channel 1\n"},
      {"stdebdouble", value::of(nan),
       "note N channel nan is not a channel number: the driver reads channel -2147483648\n"
       "note N channel -2147483648 is not one the driver names (neb names 0 to 1)\n"},
      {"rsadouble", value::of(-0.0), ""},
      {"ceadstr", value::of("0.5"),
       "note N channel \"0.5\" is not a channel number: the driver reads channel 0\n"},
      // A real that single precision keeps only as a subnormal is no channel number.
      {"ceadstr", value::of("1e-40"),
       "note N channel \"1e-40\" is not a channel number: the driver reads channel 0\n"},
      {"stdebstr", value::of("$1"), ""},
      {"csbstr", value::of("9"),
       "note N channel 9 is not one the driver names (nsb names 0 to 1)\n"},
      // Reading a name list to its end is what hosts do: no note for that.
      {"nea", value::of(7), ""},
      {"cneadouble", value::of(1.5),
       "note N channel 1.5 is not a channel number: the driver reads channel 2\n"},
      {"titre", {}, ""},
  };
  // Follows the tracer's own numbering: each case makes exactly one call in the same session.
  int sequence = 0;
  for (const auto& c : cases) {
    const entry_points::entry_point& e = *entry_points::find(c.name);
    std::vector<value> arguments;
    if (entry_points::parameters(e.signature).count > 0) arguments.push_back(c.argument);
    // A second argument is always the text "0", whatever the parameter's type, which will do
    // because only the notes are compared.
    if (entry_points::parameters(e.signature).count > 1) arguments.push_back(value::of("0"));
    const value result = entry_points::result_kind(e.signature) == entry_points::kind::text
                             ? value::of("")
                             : value::of(0);
    const std::string lines = one_call(c.name, arguments, result);
    // Drops the call's own line; what is left is its notes, or nothing.
    std::string notes = lines.substr(lines.find('\n') + 1);
    const std::string n = std::to_string(++sequence);
    // The trailing space in the search keeps "note 1 " from matching "note 10 ". The replacement
    // covers "note " and the digits, 5 + 1 characters for call 3, and leaves that space. Each pass
    // removes one match, so the loop ends.
    for (std::size_t at; (at = notes.find("note " + n + " ")) != std::string::npos;) {
      notes.replace(at, 5 + n.size(), "note N");
    }
    EXPECT_EQ(notes, c.notes) << c.name;
  }
}

// A host that passes a result string back in as a channel: the driver
// writes its answer over that string before it returns, and the note
// still quotes the channel the call was given.
TEST_F(tracer_logic, notes_the_channel_given_when_the_driver_reuses_its_text) {
  load_tracer();
  use_driver();
  // A writable array, since the test overwrites it. It holds 13 bytes with the NUL, and the 11 of
  // "date.heure" fit.
  char result_string[] = "2.5000000000";
  std::vector<value> arguments{value::of(result_string), {}};
  call c(index_of("cneadstr"), arguments.data(), {});
  c.entered();
  // The overwrite falls between entered and returned, where the real driver would run. The tracer
  // must therefore have kept the argument's text by the end of entered; reading it later would
  // show "date.heure" on both sides of the arrow.
  std::memcpy(result_string, "date.heure", sizeof "date.heure");
  const entry_points::entry_point& e = *entry_points::find("cneadstr");
  c.returned(expected_stack_delta(e.family, e.signature));
  c.finish(value::of(result_string));
  EXPECT_EQ(without_times(fake::the_world().appends.back()),
            "call 1 cneadstr s:\"2.5000000000\" -> s:\"date.heure\"\n"
            "note 1 channel \"2.5000000000\" is not a channel number: the driver reads channel "
            "2\n");
}

TEST_F(tracer_logic, notes_a_driver_that_leaves_the_stack_otherwise_than_its_family) {
  load_tracer();
  // The delta is how far the stack ends from where it was before the arguments were pushed. For
  // the one int of ea, -4 means that 4 + (-4) = 0 bytes were removed.
  EXPECT_EQ(one_call("ea", {value::of(1)}, value::of(5), -4),
            "call 1 ea i:1 -> i:5\nnote 1 driver ea removed 0 of its 4 argument bytes from the "
            "stack, where this family (stdcall) removes them all: the tracer put the stack back\n");
  // An int and a double take 4 + 8 = 12 bytes, and 0 means that all of them are gone, where cdecl
  // should leave -12.
  EXPECT_EQ(one_call("csad", {value::of(1), value::of(1.0)}, value::of(1.0), 0),
            "call 2 csad i:1 d:1.0/0x3ff0000000000000 -> d:1.0/0x3ff0000000000000\nnote 2 driver "
            "csad removed 12 of its 12 argument bytes from the stack, where the c family "
            "(cdecl) leaves them to the caller: the tracer put the stack back\n");
  // The same -4 that earns ea a note is the normal result for a cdecl function with one int.
  EXPECT_EQ(one_call("cea", {value::of(1)}, value::of(5), -4), "call 3 cea i:1 -> i:5\n");
}

TEST_F(tracer_logic, notes_a_host_whose_stack_drifts_by_the_arguments_at_each_call) {
  load_tracer();
  const std::uintptr_t here = 0x401000, stack = 0x22ff00;
  // Makes the calls from one return address, with the stack moved by drift each time, and gives
  // the notes of the last call only. A negative drift wraps in the unsigned conversion and the
  // addition brings it back: 0x22ff00 with -4 becomes 0x22fefc on the second call.
  auto calls = [&](const char* name, int drift, int times) {
    std::string last;
    for (int i = 0; i < times; ++i) {
      last = one_call(name, {value::of(1)}, value::of(5), as_expected,
                      {stack + static_cast<std::uintptr_t>(i * drift), here});
    }
    return last.substr(last.find('\n') + 1);
  };
  if (!host::measured_calls_available()) {
    // One convention: nothing to tell, whatever the stack does.
    EXPECT_EQ(calls("ea", 4, 3), "");
    GTEST_SKIP() << "the families' conventions differ only on 32-bit x86 Windows";
  }
  EXPECT_EQ(calls("stdea", 0, 5), "");
  EXPECT_EQ(calls("ea", 4, 2), "") << "one drift is not enough to tell";
  // Three calls make two equal moves, the least that is reported. The number is 10 because 5 calls
  // of stdea and 2 of ea came before.
  EXPECT_EQ(calls("nea", 4, 3),
            "note 10 stack the host's stack moved by 4 bytes between each of the last three "
            "calls of nea from return address 0x00401000: the host removes its arguments again, "
            "as for cdecl, where this family is stdcall\n");
  // These are calls 11 to 13, so the note belongs to 13.
  EXPECT_EQ(calls("cea", -4, 3),
            "note 13 stack the host's stack moved by -4 bytes between each of the last three "
            "calls of cea from return address 0x00401000: the host leaves its arguments on the "
            "stack, as for stdcall, where the c family is cdecl\n");
  EXPECT_EQ(calls("cea", 4, 3), "") << "a cdecl entry point's stack cannot rise by a wrong call";
}

// A call made under the OS loader's lock (from a DllMain) while another
// thread's first call loads the driver goes on without it: that thread may
// be waiting for the lock.
TEST_F(tracer_logic, a_call_under_the_loader_lock_does_not_wait_for_the_driver) {
  load_tracer();
  // loading tells the test that the first thread is inside the load; finish keeps it there until
  // the test lets it go.
  std::atomic<bool> loading{false}, finish{false};
  fake::the_world().while_opening = [&] {
    loading = true;
    while (!finish) std::this_thread::yield();
  };
  std::thread first([] { use_driver(); });
  while (!loading) std::this_thread::yield();
  // Set only once the first thread is inside the load, so that it bears on the second caller.
  fake::the_world().holds_loader_lock = true;
  std::atomic<bool> went_on{false};
  std::thread under_lock([&] {
    use_driver();
    went_on = true;
  });
  // Waits up to 500 times 10 ms, about five seconds, so a caller that does wait fails the test
  // instead of hanging it.
  for (int i = 0; i < 500 && !went_on; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // An EXPECT, not an ASSERT: returning here would destroy two threads that are not joined, which
  // ends the whole program.
  EXPECT_TRUE(went_on) << "it waited for the driver";
  // The call went on with no real entry, since the load is still held in the hook.
  EXPECT_EQ(real_entry(index_of("ea")), nullptr);
  // Must come before the joins, as the first thread spins on it.
  finish = true;
  first.join();
  under_lock.join();
  EXPECT_NE(real_entry(index_of("ea")), nullptr);
}

// A relative driver path with a folder in it is taken from the folder of
// the load; a bare file name is left to the OS's search.
TEST_F(tracer_logic, a_relative_driver_path_is_made_absolute_at_load) {
  const struct {
    const char* given;
    const char* loaded;
  } cases[] = {
      {"sub/libfake.so", "/cwd/sub/libfake.so"},
      {"libfake.so", "libfake.so"},
      {"/abs/libfake.so", "/abs/libfake.so"},
  };
  for (const auto& c : cases) {
    // No library is installed after this, so each open fails; the fake still records the path that
    // was tried, which is all the test needs.
    fake::reset();
    fake::the_world().environment["FAKE_TRACE_DRIVER"] = c.given;
    load_tracer();
    EXPECT_NE(fake::the_world().trace().find(std::string(" driver=\"") + c.loaded + "\"\n"),
              std::string::npos)
        << c.given << ": " << fake::the_world().trace();
    // The path is fixed at load, and the one opened here must be the one the load line named.
    use_driver();
    EXPECT_EQ(fake::the_world().opened_libraries, std::vector<std::string>{c.loaded}) << c.given;
    unload(false);
  }
}

// A driver whose ea list names one channel.
const char* SYSTEMEPC_CONVENTION_plain one_name(int channel) noexcept {
  // The empty answer for channel 1 ends the list, so its count is 1.
  return channel == 0 ? "seul" : "";
}

TEST_F(tracer_logic, a_list_of_one_name_is_said_to_name_channel_0_only) {
  // Replaces one list of the driver SetUp installed, before load; the other five still name two
  // channels.
  fake::the_world().libraries[driver_path].symbols["nea"] = reinterpret_cast<void*>(&one_name);
  load_tracer();
  EXPECT_EQ(one_call("ea", {value::of(0)}, value::of(5)), "call 1 ea i:0 -> i:5\n");
  EXPECT_EQ(one_call("ea", {value::of(1)}, value::of(5)),
            "call 2 ea i:1 -> i:5\n"
            "note 2 channel 1 is not one the driver names (nea names channel 0 only)\n");
}

TEST_F(tracer_logic, unload_names_the_driver_and_counts_the_calls) {
  load_tracer();
  // Makes the driver load, so that unload has a library to close and a call to count.
  one_call("ea", {value::of(1)}, value::of(5));
  unload(false);
  EXPECT_EQ(fake::the_world().closed_libraries, 1);
  EXPECT_EQ(fake::the_world().closed_traces, 1);
  // The line starts with "unload calls=1 t", 16 characters; the time after it varies and is left
  // out of the comparison.
  EXPECT_EQ(without_times(fake::the_world().appends.back()).substr(0, 16), "unload calls=1 t");
  EXPECT_NE(fake::the_world().appends.back().find(" driver=\"/fake/libfake.so\"\n"),
            std::string::npos);
  // After unload the entry points must not lead into the closed library.
  EXPECT_EQ(real_entry(index_of("ea")), nullptr);

  fake::reset();
  fake::the_world().libraries[driver_path].symbols = fake_driver::all_symbols();
  load_tracer();
  unload(true);
  EXPECT_EQ(fake::the_world().closed_libraries, 0) << "the ending process unloads the driver";
}

}  // namespace
}  // namespace systemepc::tracer
