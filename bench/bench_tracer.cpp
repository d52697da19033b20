// What tracing costs: a call through the tracer against the same call of
// the driver, beside what the tracer adds by design, measured in the same
// run: one write system call of the line to a file opened to append, and
// the formatting of the line.
//
// Names: tracer/<direct|traced|write|format>/<entry point>(<arguments>);
// scripts/bench_ratios.py turns the medians into the tracing table. The
// trace goes to a file in a folder of its own under /tmp; after each run
// the tracer is unloaded, the file removed and the tracer loaded again (the
// tracer writes into a mapping of the file: a file cut under it would fault).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/library.h"
#include "trace/notation.h"

namespace {

// The folder, its two files, and the driver and the tracer loaded as a
// host loads them; the tracer let go and the folder removed at exit.
struct files {
  files() {
    char made[] = "/tmp/systemepc_bench_trace_XXXXXX";
    if (mkdtemp(made) == nullptr) return;
    folder = made;
    trace = folder + "/trace.log";
    baseline = folder + "/write.log";
    driver.open(SYSTEMEPC_LIBRARY);
    open_tracer();
  }
  void open_tracer() {
    setenv("SYSTEMEPC_TRACE_DRIVER", SYSTEMEPC_LIBRARY, 1);
    setenv("SYSTEMEPC_TRACE_FILE", trace.c_str(), 1);
    tracer.open(SYSTEMEPC_TRACER_LIBRARY);
    unsetenv("SYSTEMEPC_TRACE_DRIVER");
    unsetenv("SYSTEMEPC_TRACE_FILE");
  }
  // An empty trace again, the tracer let go first.
  void fresh_trace() {
    tracer.unload();
    std::remove(trace.c_str());
    open_tracer();
  }
  ~files() {
    if (folder.empty()) return;
    tracer.unload();
    std::remove(trace.c_str());
    std::remove(baseline.c_str());
    rmdir(folder.c_str());
  }
  files(const files&) = delete;
  files& operator=(const files&) = delete;

  std::string folder;
  std::string trace;
  std::string baseline;
  systemepc::host::library driver;
  systemepc::host::library tracer;
};

files& the_files() {
  static files f;
  return f;
}

// The line the tracer writes for a call of entry with these arguments and
// this result, made with its own formatting.
template <class R, class... A>
systemepc::trace::line formatted(const char* entry, R result, A... arguments) {
  using systemepc::trace::value;
  systemepc::trace::line l;
  l.start_call(123456, entry);
  ((l.add(' '), l.add_value(value::of(arguments))), ...);
  l.add(" -> ");
  l.add_value(value::of(result));
  l.add_times(4321, 1234567890, 321);
  l.add('\n');
  return l;
}

// An entry point returning R, called with these arguments. The line of
// the baselines holds the driver's own answer.
template <class R, class... A>
void register_case(const char* entry, const char* shown, A... arguments) {
  const std::string suffix = std::string(entry) + "(" + shown + ")";
  using pointer = R (*)(A...);
  auto direct = [entry]() -> pointer {
    files& f = the_files();
    return f.driver.get<R(A...)>(entry);
  };
  for (const char* kind : {"direct", "traced"}) {
    const bool traced = std::string_view(kind) == "traced";
    benchmark::RegisterBenchmark(("tracer/" + std::string(kind) + "/" + suffix).c_str(),
                                 [entry, traced, arguments...](benchmark::State& state) {
                                   files& f = the_files();
                                   const pointer call =
                                       (traced ? f.tracer : f.driver).get<R(A...)>(entry);
                                   if (call == nullptr) {
                                     state.SkipWithError("the driver or the tracer did not load");
                                     return;
                                   }
                                   for (auto _ : state)
                                     benchmark::DoNotOptimize(call(arguments...));
                                   if (traced) f.fresh_trace();
                                 });
  }
  benchmark::RegisterBenchmark(("tracer/format/" + suffix).c_str(),
                               [entry, direct, arguments...](benchmark::State& state) {
                                 const pointer call = direct();
                                 if (call == nullptr) {
                                   state.SkipWithError("the driver did not load");
                                   return;
                                 }
                                 const R result = call(arguments...);
                                 for (auto _ : state) {
                                   auto l = formatted(entry, result, arguments...);
                                   benchmark::DoNotOptimize(l.view().data());
                                 }
                               });
  benchmark::RegisterBenchmark(
      ("tracer/write/" + suffix).c_str(), [entry, direct, arguments...](benchmark::State& state) {
        const pointer call = direct();
        files& f = the_files();
        const int fd = open(f.baseline.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (call == nullptr || fd < 0) {
          state.SkipWithError("the driver did not load, or the baseline's file did not open");
          return;
        }
        const systemepc::trace::line l = formatted(entry, call(arguments...), arguments...);
        for (auto _ : state) {
          benchmark::DoNotOptimize(write(fd, l.view().data(), l.view().size()));
        }
        close(fd);
        truncate(f.baseline.c_str(), 0);
      });
}

using text = const char*;

// Registered before main runs; the driver and the tracer load on the first run.
const bool registered = [] {
  register_case<int>("ea", "3", 3);
  register_case<double>("eadouble", "3.0", 3.0);
  register_case<text>("cebstr", "0", static_cast<text>("0"));
  register_case<text>("csadstr", "1,0.1", static_cast<text>("1"), static_cast<text>("0.1"));
  register_case<text>("titre", "");
  return true;
}();

}  // namespace
