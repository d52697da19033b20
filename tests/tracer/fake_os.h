// A recording fake of the tracer's OS seam (tracer/os.h): libraries,
// files and the environment are maps the test fills, every append is kept
// as it was made, the clock steps by one microsecond a reading.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace systemepc::tracer::fake {

struct library {
  std::map<std::string, void*> symbols;
};

struct world {
  bool windows = false;
  std::map<std::string, library> libraries;  // by path
  std::map<std::string, std::string> files;  // readable files, by path
  std::map<std::string, std::string> environment;
  std::vector<std::string> refused_traces;  // paths that cannot be opened
  std::function<void()> while_opening;      // run inside each library's opening
  std::string current_folder = "/cwd/";
  std::atomic<bool> holds_loader_lock{false};

  // What the tracer did.
  std::vector<std::string> opened_libraries;  // the paths asked for, in order
  int closed_libraries = 0;
  std::vector<std::string> trace_paths;  // each trace opened
  std::vector<std::string> appends;      // each append, as one string
  int closed_traces = 0;
  int abandoned_traces = 0;
  std::atomic<int> yields{0};  // the tracer's waits for its lock or for the driver
  std::uint64_t clock = 1000000000;

  // Every append so far, joined.
  std::string trace() const;
};

// The one world of the fake; reset() gives a fresh one.
world& the_world();
void reset();

}  // namespace systemepc::tracer::fake
