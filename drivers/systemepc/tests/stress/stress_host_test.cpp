// A host that makes a million calls spread over all 99 entry points with
// random arguments (null, long and odd texts among them, and result strings
// passed back) and checks that the heap and the resident set stay flat, that
// every text result is a bounded result string, and that nothing is printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "argument_choice.h"
#include "bits.h"
#include "captured_output.h"
#include "driver_under_test.h"
#include "host/driver.h"
#include "memory_use.h"
#include "pcsystem/pc_system.h"
#include "textnum/textnum.h"

namespace systemepc::stress {
namespace {

using namespace systemepc::testing;

// The total includes the warm-up calls, since one_call counts both.
constexpr std::size_t total_calls = 1'000'000;
// 1,000,000 / 10 gives 100,000 calls between measurements. The first measurement is the baseline
// taken after the warm-up; the others come from the loop in run_calls.
constexpr std::size_t checkpoints = 10;
// The longest text the library returns: its own texts or a number's.
constexpr std::size_t longest_result =
    std::max({pcsystem::longest_text, textnum::real_text_max, textnum::integer_text_max});

// Draws arguments from one seeded generator, so the order of calls to it decides which values a
// run sees. The text pointers it hands out stay valid for its lifetime, because texts_ is filled
// in the constructor and not changed afterwards.
class argument_source {
 public:
  explicit argument_source(std::uint64_t seed) : random_(seed) {
    for (const char* t : {"",
                          "0",
                          "1",
                          "2",
                          "3",
                          "7",
                          "8",
                          "-1",
                          "0.5",
                          "2.5",
                          "-0.5",
                          "1.49999999",
                          "$FF",
                          "$ffffffff",
                          "%101",
                          "-$10",
                          "  -17",
                          "\t+8x",
                          "\n3",
                          "4294967297",
                          "-2147483649",
                          "18446744073709551616",
                          "1e39",
                          "-1e39",
                          "1e-50",
                          "-0",
                          "NaN",
                          "nan",
                          "+Infinity",
                          "-INFINITY",
                          "inf",
                          "0x1p4",
                          "12,5",
                          ".",
                          "-",
                          "--5",
                          "\xE9\xE8",
                          "abc",
                          "3.4028235e38",
                          "2147483583"}) {
      texts_.emplace_back(t);
    }
    // Bytes start at 1 because the texts are passed as C strings: a zero byte inside one would cut
    // it short.
    std::uniform_int_distribution<int> length(0, 40), byte(1, 255);
    for (int i = 0; i < 200; ++i) {
      std::string t(static_cast<std::size_t>(length(random_)), ' ');
      for (char& c : t) c = static_cast<char>(byte(random_));
      texts_.push_back(t);
    }
    // Around the argument copy that the library keeps between calls.
    for (const std::size_t n : {4095u, 4096u, 5000u, 70000u}) texts_.emplace_back(n, '7');
    // The long texts must stay the last four added, because any_text splits the list here: 40
    // listed and 200 random texts take indices 0 to 239, so long_from_ is 240.
    long_from_ = texts_.size() - 4;
  }

  // Half of the draws are small numbers: pick(15) gives 0 to 14, so the result runs from -2 to 12.
  // A tenth are extremes and the rest use the full 32-bit range.
  int any_int() {
    const unsigned kind = pick(10);
    if (kind < 5) return static_cast<int>(pick(15)) - 2;
    if (kind < 6) {
      constexpr int extremes[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                  std::numeric_limits<int>::min() + 1, -1};
      return extremes[pick(4)];
    }
    return static_cast<int>(static_cast<std::uint32_t>(random_()));
  }

  double any_double() {
    const unsigned kind = pick(10);
    // pick(33) gives 0 to 32, so the values run from -4.0 to 12.0 in steps of 0.5, which brings in
    // negative values and ties for rounding.
    if (kind < 4) return (static_cast<int>(pick(33)) - 8) / 2.0;
    if (kind < 5) {
      constexpr double extremes[] = {std::numeric_limits<double>::quiet_NaN(),
                                     -std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     -0.0,
                                     1e300,
                                     -1e300,
                                     5e-324,
                                     2147483647.0,
                                     2147483648.0,
                                     0.49999999,
                                     -2147483648.5};
      return extremes[pick(12)];
    }
    // Arbitrary bit patterns also reach subnormals, huge magnitudes and NaNs with odd payloads,
    // which a uniform range of values would hardly produce.
    return double_from_bits(random_());
  }

  // previous: the last result string, which a host may pass back.
  const char* any_text(const char* previous) {
    // Out of 100 draws about 10 give null, 5 the previous result, 2 a long text and 83 a short
    // one. Until a text result exists, kinds 10 to 14 fall through to the long texts.
    const unsigned kind = pick(100);
    if (kind < 10) return nullptr;
    if (kind < 15 && previous != nullptr) return previous;
    if (kind < 17) return texts_[long_from_ + pick(4)].c_str();
    return texts_[pick(static_cast<unsigned>(long_from_))].c_str();
  }

  // n must not be zero. The remainder favours low values slightly, which does not matter for the
  // small n used here against a 64-bit draw.
  unsigned pick(unsigned n) { return static_cast<unsigned>(random_() % n); }

 private:
  std::mt19937_64 random_;
  std::vector<std::string> texts_;
  std::size_t long_from_ = 0;
};

// What a run saw, kept as plain data so that the test can judge it after standard output is
// restored; a failure reported during the run could land in the captured text.
struct findings {
  std::size_t null_results = 0;
  std::size_t long_results = 0;
  std::size_t calls = 0;
  std::size_t heap_after_warm_up = 0;
  std::size_t heap_highest = 0;
  std::size_t heap_at_end = 0;
  std::size_t resident_after_warm_up = 0;
  std::size_t resident_highest = 0;
  bool unloaded = false;
  std::vector<std::string> missing;
  bool loaded = false;
};

// Reads at most longest_result + 1 bytes, so a result without a terminator is counted as too long
// instead of being scanned without limit. A text of exactly longest_result bytes passes.
void check_result(const host::value& r, bool text, findings& f) {
  if (!text) return;
  const char* result = std::get<const char*>(r);
  if (result == nullptr) {
    ++f.null_results;
  } else if (strnlen(result, longest_result + 1) > longest_result) {
    ++f.long_results;
  }
}

// Loads the library, warms it up, measures a baseline, then measures again after each batch of
// calls. A failed load or a missing entry point returns early with the counters still at zero, so
// the caller must check those two findings first.
findings run_calls(std::uint64_t seed) {
  findings f;
  host::driver library(driver_path());
  f.loaded = library.loaded();
  if (!f.loaded) return f;
  f.missing = library.missing();
  if (!f.missing.empty()) return f;

  // The entry points that scan the CD drives twice a call are drawn less
  // often; every entry point is still drawn many times.
  std::vector<std::size_t> draw;
  for (std::size_t i = 0; i < library.entry_points().size(); ++i) {
    const entry_points::entry_point& e = *library.entry_points()[i].entry;
    const bool scans = e.stem == "sb";
    // The list holds indices, repeated by weight: an ordinary entry point appears 20 times and a
    // scanning one once, so a uniform pick favours the former 20 to 1.
    draw.insert(draw.end(), scans ? 1 : 20, i);
  }

  argument_source source(seed);
  const char* previous = nullptr;
  auto one_call = [&](const host::bound_entry_point& e) {
    // Braced initialisation evaluates its items from left to right, so a seed gives the same value
    // to the same field; function call arguments would not guarantee that order.
    const argument_choice a{source.any_int(),          source.any_int(),
                            source.any_double(),       source.any_double(),
                            source.any_text(previous), source.any_text(previous)};
    const bool text = returns_text(*e.entry);
    const host::value r = call_with(e, a);
    check_result(r, text, f);
    // The pointer is kept, not a copy of the text, so a later call may read a result after other
    // entry points have run in between.
    if (text && std::get<const char*>(r) != nullptr) previous = std::get<const char*>(r);
    ++f.calls;
  };

  // Warm-up: every entry point a few times, then some random calls.
  for (int round = 0; round < 20; ++round) {
    // Going through the full list makes sure that even the rarely drawn entry points have run 20
    // times before the baseline.
    for (const host::bound_entry_point& e : library.entry_points()) one_call(e);
  }
  const std::size_t per_checkpoint = total_calls / checkpoints;
  for (std::size_t i = 0; i < per_checkpoint; ++i)
    one_call(library.entry_points()[draw[source.pick(draw.size())]]);
  // Memory taken once during the warm-up belongs to the baseline. The highest values start equal
  // to it, so the unsigned subtractions in the test cannot wrap.
  f.heap_after_warm_up = f.heap_highest = heap_in_use();
  f.resident_after_warm_up = f.resident_highest = resident_bytes();

  // With 99 entry points the warm-up makes 1,980 + 100,000 calls, leaving 898,020: eight full
  // batches and a last one of 98,020, which the inner limit cuts short.
  while (f.calls < total_calls) {
    for (std::size_t i = 0; i < per_checkpoint && f.calls < total_calls; ++i) {
      one_call(library.entry_points()[draw[source.pick(draw.size())]]);
    }
    const std::size_t heap = heap_in_use();
    const std::size_t resident = resident_bytes();
    if (heap > f.heap_highest) f.heap_highest = heap;
    if (resident > f.resident_highest) f.resident_highest = resident;
  }
  // Read while the library is still loaded, so that memory released by unloading cannot hide
  // growth.
  f.heap_at_end = heap_in_use();
  f.unloaded = library.unload();
  return f;
}

TEST(stress, a_million_random_calls_keep_memory_flat_and_print_nothing) {
  // The calibration notice must answer at once: no window system.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::uint64_t seed = 20240611;

  captured_output output;
  const findings f = run_calls(seed);
  // Output is restored before the first assertion, so that failure messages and the summary below
  // reach the real output and are not counted as the library's.
  const std::string printed = output.restore();

  ASSERT_TRUE(f.loaded) << driver_path();
  // The message is evaluated on failure alone, so front() is not called on an empty list.
  ASSERT_TRUE(f.missing.empty()) << f.missing.front();
  EXPECT_GE(f.calls, total_calls);
  EXPECT_EQ(printed, "") << "seed " << seed;
  EXPECT_EQ(f.null_results, 0u);
  EXPECT_EQ(f.long_results, 0u);
  EXPECT_TRUE(f.unloaded);
  // The same state at every checkpoint: every block the library takes for a
  // call is given back before the call returns.
  EXPECT_LE(f.heap_highest - f.heap_after_warm_up, 1024u)
      << "heap after warm-up " << f.heap_after_warm_up << ", highest " << f.heap_highest;
  // Written as a sum because the heap may end below the baseline, where an unsigned difference
  // would wrap to a huge number.
  EXPECT_LE(f.heap_at_end, f.heap_after_warm_up + 1024u);
  // AddressSanitizer holds freed blocks back for a while, so the resident set grows under it even
  // without a leak. Otherwise the allowance is 2 MiB.
  if (!under_address_sanitizer) {
    EXPECT_LE(f.resident_highest - f.resident_after_warm_up, 2u << 20)
        << "resident after warm-up " << f.resident_after_warm_up << ", highest "
        << f.resident_highest;
  }
  std::printf("%zu calls; heap in use %zu -> highest %zu; resident %zu -> highest %zu\n", f.calls,
              f.heap_after_warm_up, f.heap_highest, f.resident_after_warm_up, f.resident_highest);
}

}  // namespace
}  // namespace systemepc::stress
