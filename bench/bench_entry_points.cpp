// Every entry point of the loaded driver, called through a pointer found by
// name, beside baselines measured in the same run: an empty exported
// function (the floor of a call), the clocks, the two usual ways of
// converting the same numbers (std::from_chars + std::to_chars, strtod +
// snprintf), and for the name text forms the host's own way to a name from
// a text: std::from_chars of the channel text, then the call with an int
// channel that answers from the same list (nead, neb, nsad, nsb) through
// the same kind of pointer. Each benchmark also
// reports the heap allocations it makes per call after its first call
// (allocs_per_call).
//
// Names: baseline/<what> and entry/<operation>/<entry point>(<arguments>);
// scripts/bench_ratios.py turns the medians into the table of ratios.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "test_heap.h"
#include "host/driver.h"
#include "host/library.h"

namespace {

using systemepc::testing::heap_counts_now;
namespace host = systemepc::host;

// A value the text forms write with all ten decimals in play.
const double tenth = static_cast<double>(0.1f);

// A benchmark of body, with the heap allocations it makes per call after
// its first call (the first may set things up).
template <class F>
void register_baseline(const std::string& name, F body) {
  benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
    body();
    const std::uint64_t before = heap_counts_now().taken;
    for (auto _ : state) body();
    const std::uint64_t made = heap_counts_now().taken - before;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  });
}

// A call through a pointer, measured as a baseline's body is.
template <class R, class... A>
void register_call(const std::string& name, R (*f)(A...), A... args) {
  register_baseline(name, [f, args...] { benchmark::DoNotOptimize(f(args...)); });
}

// The arguments each operation is measured with. Channels that need no
// platform service where there is a choice; the clock channels of the
// analog input each; the binary-output set on channel 0 (two scans of the
// drives and a door command).
struct measured {
  std::string shown;
  std::vector<host::value> arguments;
};

std::vector<measured> measured_arguments(std::string_view op) {
  if (op == "ea" || op == "ead") {
    std::vector<measured> all;
    for (int c = 0; c < 4; ++c) all.push_back({std::to_string(c), {c}});
    return all;
  }
  if (op == "eadouble") return {{"1.0", {1.0}}, {"2.0", {2.0}}};
  if (op == "eadstr") return {{"3", {"3"}}};
  if (op == "eb") return {{"0", {0}}};
  if (op == "ebdouble") return {{"0.0", {0.0}}};
  if (op == "ebstr") return {{"0", {"0"}}};
  if (op == "sa") return {{"1,5", {1, 5}}};
  if (op == "sad") return {{"1,0.1", {1, tenth}}, {"0,0.0", {0, 0.0}}};
  if (op == "sadouble") return {{"1.0,0.1", {1.0, tenth}}};
  if (op == "sadstr") return {{"1,0.1", {"1", "0.1"}}};
  if (op == "sb") return {{"0,0", {0, 0}}};
  if (op == "sbdouble") return {{"0.0,0.0", {0.0, 0.0}}};
  if (op == "sbstr") return {{"0,0", {"0", "0"}}};
  if (op == "rsa" || op == "rsad") return {{"0", {0}}};
  if (op == "rsb") return {{"3", {3}}};
  if (op == "rsadouble") return {{"0.0", {0.0}}};
  if (op == "rsbdouble") return {{"3.0", {3.0}}};
  if (op == "titre" || op == "detail") return {{"", {}}};
  if (op == "calibration") return {{"x", {"x"}}};
  if (op.ends_with("double")) return {{"1.0", {1.0}}};
  if (op.ends_with("str")) return {{"1", {"1"}}};
  return {{"1", {1}}};  // the names
}

void register_entry_point(const host::bound_entry_point& e) {
  for (const measured& m : measured_arguments(e.entry->operation())) {
    const std::string name = "entry/" + std::string(e.entry->operation()) + "/" +
                             std::string(e.entry->name) + "(" + m.shown + ")";
    host::with_typed_arguments(*e.entry, m.arguments, [&](auto shape, auto... a) {
      // One C convention here: every family's pointer has the same type.
      register_call(name, reinterpret_cast<typename decltype(shape)::c_pointer>(e.address), a...);
    });
  }
}

// What a text form converts, done the two usual ways: the texts it reads
// (as reals or as integers) and the number it writes (a real with ten
// decimals, or an integer; the name forms write their channel number). A
// name form's own baseline is the entry point with an int channel that
// answers from the same list (integer_form): for the analog stems the real
// form (nead, nsad), whose list the text forms answer from, since the
// integer form's list differs (nsa(1) is the empty name).
struct text_conversion {
  const char* operation;
  std::vector<const char*> texts;
  bool real_reading;
  bool real_writing;
  double written;
  const char* integer_form = nullptr;
};

const std::vector<text_conversion> text_conversions = {
    {"eadstr", {"3"}, true, true, tenth},         {"ebstr", {"0"}, false, true, 1.0},
    {"sadstr", {"1", "0.1"}, true, true, tenth},  {"sbstr", {"0", "0"}, false, false, 0.0},
    {"neadstr", {"1"}, true, false, 1.0, "nead"}, {"nebstr", {"1"}, false, false, 1.0, "neb"},
    {"nsadstr", {"1"}, true, false, 1.0, "nsad"}, {"nsbstr", {"1"}, false, false, 1.0, "nsb"},
};

// A host's own way to a name from a text: std::from_chars of the channel
// text, then the name call with an int channel on that channel, through its
// pointer as the entry points are called.
void register_name_baseline(const text_conversion& t, const host::driver& driver) {
  const auto integer_form = reinterpret_cast<decltype(&::nea)>(driver.address(t.integer_form));
  register_baseline(std::string("baseline/from_chars_int_channel/") + t.operation,
                    [t, integer_form] {
                      const char* text = t.texts.front();
                      benchmark::DoNotOptimize(text);
                      const char* end = text + std::strlen(text);
                      int channel = 0;
                      if (t.real_reading) {
                        double d = 0;
                        std::from_chars(text, end, d);
                        channel = static_cast<int>(d);
                      } else {
                        std::from_chars(text, end, channel);
                      }
                      benchmark::DoNotOptimize(integer_form(channel));
                    });
}

// The same numbers converted with std::from_chars and std::to_chars.
void register_charconv_baseline(const text_conversion& t) {
  // Read through a volatile so that the value is not folded in (an asm
  // barrier on a double lvalue is not reliable with this compiler).
  register_baseline(std::string("baseline/charconv/") + t.operation, [t] {
    static volatile double source;
    source = t.written;
    const double written = source;
    char out[64];
    for (const char* text : t.texts) {
      benchmark::DoNotOptimize(text);
      const char* end = text + std::strlen(text);
      if (t.real_reading) {
        double d = 0;
        std::from_chars(text, end, d);
        benchmark::DoNotOptimize(d);
      } else {
        long long i = 0;
        std::from_chars(text, end, i);
        benchmark::DoNotOptimize(i);
      }
    }
    const double v = written;
    if (t.real_writing) {
      *std::to_chars(out, out + sizeof out - 1, v, std::chars_format::fixed, 10).ptr = '\0';
    } else {
      *std::to_chars(out, out + sizeof out - 1, static_cast<long long>(v)).ptr = '\0';
    }
    benchmark::DoNotOptimize(out);
  });
}

void register_baselines(int (*empty_call)(int), const host::driver& driver) {
  register_call("baseline/empty_call(1)", empty_call, 1);
  register_baseline("baseline/clock_gettime(CLOCK_BOOTTIME)", [] {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    benchmark::DoNotOptimize(now);
  });
  // The usual call that reads the time zone afresh at every call.
  register_baseline("baseline/localtime(time())", [] {
    const std::time_t now = std::time(nullptr);
    benchmark::DoNotOptimize(*std::localtime(&now));
  });
  // The reentrant one, which reads the zone once per process: the clock
  // channels' target, since they look at the zone only now and then.
  register_baseline("baseline/localtime_r(time())", [] {
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    benchmark::DoNotOptimize(localtime_r(&now, &fields));
    benchmark::DoNotOptimize(fields);
  });
  for (const text_conversion& t : text_conversions) {
    if (t.integer_form != nullptr) {
      register_name_baseline(t, driver);
    } else {
      register_charconv_baseline(t);
    }
    register_baseline(std::string("baseline/strtod_snprintf/") + t.operation, [t] {
      static volatile double source;
      source = t.written;
      const double written = source;
      char out[64];
      for (const char* text : t.texts) {
        benchmark::DoNotOptimize(text);
        if (t.real_reading) {
          benchmark::DoNotOptimize(std::strtod(text, nullptr));
        } else {
          benchmark::DoNotOptimize(std::strtoll(text, nullptr, 10));
        }
      }
      const double v = written;
      if (t.real_writing) {
        std::snprintf(out, sizeof out, "%.10f", v);
      } else {
        std::snprintf(out, sizeof out, "%lld", static_cast<long long>(v));
      }
      benchmark::DoNotOptimize(out);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The calibration notice answers at once without a window system.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");

  const host::driver driver(SYSTEMEPC_LIBRARY);
  const host::library empty(SYSTEMEPC_EMPTY_LIBRARY);
  if (!driver.loaded() || !driver.missing().empty() || !empty.loaded()) {
    std::fprintf(stderr, "cannot load the driver or the empty library\n");
    return 1;
  }
  const auto empty_call = empty.get<int(int)>("systemepc_bench_empty_call");
  if (empty_call == nullptr) return 1;

  // The real output that ceadstr("3") reads back and writes: 0.1 in single
  // precision, as the sad benchmarks store it, so that its text has all
  // ten decimals from the first benchmark on.
  driver.call("sad", {1, tenth});

  register_baselines(empty_call, driver);
  for (const host::bound_entry_point& e : driver.entry_points()) register_entry_point(e);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
