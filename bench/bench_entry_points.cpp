// Every entry point of the loaded driver, called through a pointer found by
// name, beside baselines measured in the same run: an empty exported
// function (the floor of a call), the clocks, and the two usual ways of
// converting the same numbers (std::from_chars + std::to_chars, strtod +
// snprintf). Each benchmark also reports the heap allocations it makes per
// call after its first call (allocs_per_call).
//
// Names: baseline/<what> and entry/<operation>/<entry point>(<arguments>);
// scripts/bench_ratios.py turns the medians into the table of ratios.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "counting_allocator.h"
#include "calls.h"

namespace {

using systemepc::bench::allocations;
using systemepc::testing::argument_at;
using systemepc::testing::bound_entry_point;

// A value the text forms write with all ten decimals in play.
const double tenth = static_cast<double>(0.1f);

template <class R, class... A>
void register_call(const std::string& name, R (*f)(A...), A... args) {
  benchmark::RegisterBenchmark(name.c_str(), [f, args...](benchmark::State& state) {
    benchmark::DoNotOptimize(f(args...));  // the first call may set things up
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state) benchmark::DoNotOptimize(f(args...));
    const std::uint64_t made = allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  });
}

template <class F>
void register_baseline(const std::string& name, F body) {
  benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
    body();
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state) body();
    const std::uint64_t made = allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  });
}

// The arguments each operation is measured with. Channels that need no
// platform service where there is a choice; the clock channels of the
// analog input each; the binary-output set on channel 0 (two scans of the
// drives and a door command).
struct measured {
  std::string shown;
  systemepc::testing::arguments arguments;
};

std::vector<measured> measured_arguments(std::string_view op) {
  using A = systemepc::testing::arguments;
  if (op == "ea" || op == "ead") {
    std::vector<measured> all;
    for (int c = 0; c < 4; ++c) all.push_back({std::to_string(c), A{.first_int = c}});
    return all;
  }
  if (op == "eadouble") return {{"1.0", A{.first_double = 1.0}}, {"2.0", A{.first_double = 2.0}}};
  if (op == "eadstr") return {{"3", A{.first_text = "3"}}};
  if (op == "eb") return {{"0", A{.first_int = 0}}};
  if (op == "ebdouble") return {{"0.0", A{.first_double = 0.0}}};
  if (op == "ebstr") return {{"0", A{.first_text = "0"}}};
  if (op == "sa") return {{"1,5", A{.first_int = 1, .second_int = 5}}};
  if (op == "sad") {
    return {{"1,0.1", A{.first_int = 1, .second_double = tenth}},
            {"0,0.0", A{.first_int = 0, .second_double = 0.0}}};
  }
  if (op == "sadouble") return {{"1.0,0.1", A{.first_double = 1.0, .second_double = tenth}}};
  if (op == "sadstr") return {{"1,0.1", A{.first_text = "1", .second_text = "0.1"}}};
  if (op == "sb") return {{"0,0", A{}}};
  if (op == "sbdouble") return {{"0.0,0.0", A{}}};
  if (op == "sbstr") return {{"0,0", A{.first_text = "0", .second_text = "0"}}};
  if (op == "rsa" || op == "rsad") return {{"0", A{.first_int = 0}}};
  if (op == "rsb") return {{"3", A{.first_int = 3}}};
  if (op == "rsadouble") return {{"0.0", A{.first_double = 0.0}}};
  if (op == "rsbdouble") return {{"3.0", A{.first_double = 3.0}}};
  if (op == "titre" || op == "detail") return {{"", A{}}};
  if (op == "calibration") return {{"x", A{.first_text = "x"}}};
  if (op.ends_with("double")) return {{"1.0", A{.first_double = 1.0}}};
  if (op.ends_with("str")) return {{"1", A{.first_text = "1"}}};
  return {{"1", A{.first_int = 1}}};  // the names
}

void register_entry_point(const bound_entry_point& e) {
  for (const measured& m : measured_arguments(e.description->operation())) {
    const std::string name = "entry/" + std::string(e.description->operation()) + "/" +
                             std::string(e.description->name) + "(" + m.shown + ")";
    systemepc::entry_points::visit(e.description->signature, [&](auto shape) {
      using S = decltype(shape);
      [&]<std::size_t... i>(std::index_sequence<i...>) {
        // One C convention here: every family's pointer has the same type.
        register_call(
            name, reinterpret_cast<typename S::c_pointer>(e.address),
            argument_at<std::tuple_element_t<i, typename S::arguments>>(m.arguments, i)...);
      }
      (std::make_index_sequence<S::arity>{});
    });
  }
}

// What a text form converts, done the two usual ways: the texts it reads
// (as reals or as integers) and the number it writes (a real with ten
// decimals, or an integer; the name forms write their channel number).
struct text_conversion {
  const char* operation;
  std::vector<const char*> texts;
  bool real_reading;
  bool real_writing;
  double written;
};

const std::vector<text_conversion> text_conversions = {
    {"eadstr", {"3"}, true, true, tenth},        {"ebstr", {"0"}, false, true, 1.0},
    {"sadstr", {"1", "0.1"}, true, true, tenth}, {"sbstr", {"0", "0"}, false, false, 0.0},
    {"neadstr", {"1"}, true, false, 1.0},        {"nebstr", {"1"}, false, false, 1.0},
    {"nsadstr", {"1"}, true, false, 1.0},        {"nsbstr", {"1"}, false, false, 1.0},
};

void register_baselines(int (*empty_call)(int)) {
  register_call("baseline/empty_call(1)", empty_call, 1);
  register_baseline("baseline/clock_gettime(CLOCK_BOOTTIME)", [] {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    benchmark::DoNotOptimize(now);
  });
  // The usual call that reads the time zone afresh, as the clock channels do.
  register_baseline("baseline/localtime(time())", [] {
    const std::time_t now = std::time(nullptr);
    benchmark::DoNotOptimize(*std::localtime(&now));
  });
  for (const text_conversion& t : text_conversions) {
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

  systemepc::testing::loaded_driver driver(SYSTEMEPC_LIBRARY);
  void* empty = dlopen(SYSTEMEPC_EMPTY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!driver.loaded() || !driver.missing().empty() || empty == nullptr) {
    std::fprintf(stderr, "cannot load the driver or the empty library\n");
    return 1;
  }
  auto empty_call = reinterpret_cast<int (*)(int)>(dlsym(empty, "systemepc_bench_empty_call"));
  if (empty_call == nullptr) return 1;

  // The real output that ceadstr("3") reads back and writes: 0.1 in single
  // precision, as the sad benchmarks store it, so that its text has all
  // ten decimals from the first benchmark on.
  reinterpret_cast<double (*)(int, double)>(driver.find("sad")->address)(1, tenth);

  register_baselines(empty_call);
  for (const bound_entry_point& e : driver.entry_points()) register_entry_point(e);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
