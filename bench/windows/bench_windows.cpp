// The driver's entry points that need no platform service, called from a
// Windows host through pointers found by name, beside an empty exported
// function of the same convention and signature (empty_calls.cpp), measured
// in one run with the repetitions interleaved. Google Benchmark has no
// Windows build here, so the timing is this file's own: the median over the
// repetitions of the mean time of a batch of calls (QueryPerformanceCounter).
//
//   bench_windows <driver.dll> <empty.dll> [repetitions] [calls per batch]
// Prints one line per measurement: "<baseline or entry>\t<median ns>", the
// entry as <entry point>(<arguments>) and, after a tab, its baseline's name;
// scripts/bench_windows_ratios.py turns them into the table of ratios.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// One batch of calls of one function, through a pointer the compiler
// cannot see through, its results kept.
struct measurement {
  std::string name;
  std::string baseline;  // empty for a baseline itself
  long long (*batch)(void* f, long calls);
  void* function = nullptr;
  std::vector<double> ns_per_call;
};

volatile long long sink;

template <class Pointer, class... A>
long long batch_of(void* f, long calls, A... arguments) {
  Pointer volatile p = reinterpret_cast<Pointer>(f);
  long long kept = 0;
  for (long i = 0; i < calls; ++i) {
    const auto r = p(arguments...);
    if constexpr (std::is_pointer_v<decltype(r)>) {
      kept += static_cast<unsigned char>(*r);
    } else {
      kept += static_cast<long long>(r);
    }
  }
  return kept;
}

using std_int = int(__stdcall*)(int);
using c_int = int(__cdecl*)(int);
using std_int_int = int(__stdcall*)(int, int);
using c_int_int = int(__cdecl*)(int, int);
using std_real = double(__stdcall*)(int);
using c_real = double(__cdecl*)(int);
using std_text = const char*(__stdcall*)(int);
using c_text = const char*(__cdecl*)(int);

double now_ns(LARGE_INTEGER frequency) {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_windows DRIVER.dll EMPTY.dll [repetitions] [calls]\n");
    return 2;
  }
  const int repetitions = argc > 3 ? std::atoi(argv[3]) : 9;
  const long calls = argc > 4 ? std::atol(argv[4]) : 2000000;
  HMODULE driver = LoadLibraryA(argv[1]);
  HMODULE empty = LoadLibraryA(argv[2]);
  if (driver == nullptr || empty == nullptr) {
    std::fprintf(stderr, "bench_windows: cannot load %s\n", driver == nullptr ? argv[1] : argv[2]);
    return 2;
  }
  SetThreadAffinityMask(GetCurrentThread(), 1);

  struct family_names {
    const char* stem;
    const char* arguments;
    char kind;  // i: int(int), s: int(int,int), r: double(int), t: text(int)
  };
  // The stems measured, each in its three families (no c/std sb without
  // service: the binary-output set scans the drives).
  const family_names stems[] = {
      {"ea", "3", 'i'},   {"rsa", "0", 'i'},  {"rsb", "3", 'i'},  {"sa", "1,5", 's'},
      {"rsad", "0", 'r'}, {"nea", "1", 't'},  {"nead", "1", 't'}, {"neb", "1", 't'},
      {"nsa", "1", 't'},  {"nsad", "1", 't'}, {"nsb", "1", 't'},
  };

  std::vector<measurement> all;
  auto add = [&](const std::string& name, const std::string& baseline, HMODULE from,
                 const std::string& symbol, long long (*batch)(void*, long)) {
    void* f = reinterpret_cast<void*>(GetProcAddress(from, symbol.c_str()));
    if (f == nullptr) {
      std::fprintf(stderr, "bench_windows: no %s\n", symbol.c_str());
      std::exit(2);
    }
    all.push_back({name, baseline, batch, f, {}});
  };
  const char* shapes[][3] = {{"i", "empty_std_int", "empty_c_int"},
                             {"s", "empty_std_int_int", "empty_c_int_int"},
                             {"r", "empty_std_real", "empty_c_real"},
                             {"t", "empty_std_text", "empty_c_text"}};
  auto batches = [](char kind, bool cdecl_) -> long long (*)(void*, long) {
    switch (kind) {
      case 'i': return cdecl_ ? [](void* f, long n) { return batch_of<c_int>(f, n, 3); }
                              : [](void* f, long n) { return batch_of<std_int>(f, n, 3); };
      case 's': return cdecl_ ? [](void* f, long n) { return batch_of<c_int_int>(f, n, 1, 5); }
                              : [](void* f, long n) { return batch_of<std_int_int>(f, n, 1, 5); };
      case 'r': return cdecl_ ? [](void* f, long n) { return batch_of<c_real>(f, n, 0); }
                              : [](void* f, long n) { return batch_of<std_real>(f, n, 0); };
      default: return cdecl_ ? [](void* f, long n) { return batch_of<c_text>(f, n, 1); }
                             : [](void* f, long n) { return batch_of<std_text>(f, n, 1); };
    }
  };
  for (const auto& s : shapes) {
    add(std::string("baseline/") + s[1], "", empty, s[1], batches(s[0][0], false));
    add(std::string("baseline/") + s[2], "", empty, s[2], batches(s[0][0], true));
  }
  for (const auto& s : stems) {
    const char* const* row = nullptr;
    for (const auto& r : shapes) {
      if (r[0][0] == s.kind) row = r;
    }
    const std::string stem = s.stem;
    const std::string arguments = std::string("(") + s.arguments + ")";
    add(stem + arguments, std::string("baseline/") + row[1], driver, stem, batches(s.kind, false));
    add("std" + stem + arguments, std::string("baseline/") + row[1], driver, "std" + stem,
        batches(s.kind, false));
    add("c" + stem + arguments, std::string("baseline/") + row[2], driver, "c" + stem,
        batches(s.kind, true));
  }

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::mt19937 order(12345);
  std::vector<std::size_t> indexes(all.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  for (auto& m : all) sink = m.batch(m.function, calls / 10);  // warm up
  for (int r = 0; r < repetitions; ++r) {
    std::shuffle(indexes.begin(), indexes.end(), order);
    for (std::size_t i : indexes) {
      measurement& m = all[i];
      const double start = now_ns(frequency);
      sink = m.batch(m.function, calls);
      const double end = now_ns(frequency);
      m.ns_per_call.push_back((end - start) / static_cast<double>(calls));
    }
  }
  for (auto& m : all) {
    std::sort(m.ns_per_call.begin(), m.ns_per_call.end());
    const double median = m.ns_per_call[m.ns_per_call.size() / 2];
    std::printf("%s\t%.3f\t%s\n", m.name.c_str(), median, m.baseline.c_str());
  }
  return 0;
}
