// Text calls from eight threads at once, as a host that breaks the rule of
// one call at a time makes them (a threaded interpreter, a poller on a
// worker thread). Each call's argument copies are its own, so such a host
// may read another call's text from the shared result buffer, but nothing
// worse: every result stays a NUL-terminated text inside the buffer, no
// block is lost, and the library answers as before once the threads end.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "argument_choice.h"
#include "driver_under_test.h"
#include "host/driver.h"
#include "heap_watch.h"

namespace systemepc::boundary_test {
namespace {

using namespace systemepc::testing;
using entry_points::signature;

constexpr int thread_count = 8;
constexpr int calls_per_thread = 4000;
// A result string and its NUL.
constexpr std::size_t result_capacity = 128;

// A number spelt with leading blanks to each length the argument copies
// treat apart: short, longer than a result string, and longer than a page.
// Both readings of a text skip leading blanks.
std::vector<std::string> spellings(std::string_view number) {
  std::vector<std::string> all;
  for (const std::size_t blanks : {0u, 200u, 5000u})
    all.push_back(std::string(blanks, ' ') + std::string(number));
  return all;
}

struct text_call {
  const host::bound_entry_point* entry;
  const std::string* first;  // null: the thread's last result string
  const std::string* second;
};

// The text forms a driver is called with here, each with every spelling of
// its arguments, and once with the last result string passed back.
class text_calls {
 public:
  text_calls(const host::driver& library, bool (*stateless)(std::string_view stem)) {
    for (const host::bound_entry_point& e : library.entry_points()) {
      const signature s = e.entry->signature;
      if (s != signature::text_text && s != signature::text_text_text) continue;
      if (!stateless(e.entry->stem)) continue;
      const bool two = s == signature::text_text_text;
      for (std::size_t i = 0; i < channels_.size(); ++i) {
        calls_.push_back({&e, &channels_[i], two ? &values_[(i + 1) % values_.size()] : nullptr});
      }
      calls_.push_back({&e, nullptr, two ? &values_[0] : nullptr});
    }
  }

  const std::vector<text_call>& all() const { return calls_; }

 private:
  std::vector<std::string> channels_ = spellings("2");
  std::vector<std::string> values_ = spellings("0.5");
  std::vector<text_call> calls_;
};

const char* make(const text_call& c, const char* previous) {
  const argument_choice a{.first_text = c.first != nullptr ? c.first->c_str() : previous,
                          .second_text = c.second != nullptr ? c.second->c_str() : nullptr};
  return answered_text(call_with(*c.entry, a));
}

// What each entry point answers alone, for its arguments spelt at every
// length: one answer, or the entry point is reported.
std::map<std::string_view, std::string> answers_alone(const text_calls& calls) {
  std::map<std::string_view, std::string> answers;
  for (const text_call& c : calls.all()) {
    if (c.first == nullptr) continue;
    const std::string_view name = c.entry->entry->name;
    const char* r = make(c, nullptr);
    const std::string answer = r != nullptr ? r : "(null)";
    const auto [known, added] = answers.emplace(name, answer);
    EXPECT_EQ(known->second, answer) << name << " with a text of " << c.first->size() << " bytes";
  }
  return answers;
}

// Where the threads wait for each other: a mutex and a condition variable.
// std::barrier of mingw-w64's C++ runtime, whose atomic waits have no futex
// beneath them, hung in some runs under Wine (3 of 12 side by side).
class rendezvous {
 public:
  explicit rendezvous(int parties) : parties_(parties) {}

  void arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned generation = generation_;
    if (++arrived_ == parties_) {
      arrived_ = 0;
      ++generation_;
      all_arrived_.notify_all();
      return;
    }
    all_arrived_.wait(lock, [&] { return generation_ != generation; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_arrived_;
  const int parties_;
  int arrived_ = 0;
  unsigned generation_ = 0;
};

struct threaded_run {
  int bad_results = 0;  // null, or without a NUL within the result buffer
  std::vector<std::size_t> heap_after_round;
};

// The threads make their calls in rounds; between two rounds, while they
// all wait, the heap is measured.
threaded_run from_threads(const text_calls& calls, const heap_watch& heap) {
  constexpr int rounds = 3;
  std::atomic<int> bad{0};
  rendezvous round_end(thread_count + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&calls, &bad, &round_end, t] {
      const std::vector<text_call>& all = calls.all();
      const char* previous = nullptr;
      std::size_t next = static_cast<std::size_t>(t);
      for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < calls_per_thread; ++i) {
          const char* r = make(all[next % all.size()], previous);
          next += 7;
          if (r == nullptr || strnlen(r, result_capacity) == result_capacity) {
            bad.fetch_add(1, std::memory_order_relaxed);
          } else {
            previous = r;
          }
        }
        round_end.arrive_and_wait();  // the round is over
        round_end.arrive_and_wait();  // the heap is measured
      }
    });
  }
  threaded_run run;
  for (int round = 0; round < rounds; ++round) {
    round_end.arrive_and_wait();
    run.heap_after_round.push_back(heap.bytes_in_use());
    round_end.arrive_and_wait();
  }
  for (std::thread& thread : threads) thread.join();
  run.bad_results = bad.load();
  return run;
}

// Both drivers, loaded once for the whole run and in this order: the heap
// watch begins before they load (on Windows it sees their private heaps),
// and neither is unloaded before the process ends, because a sanitizer's
// symbolizer keeps the libraries it saw when it first reported: a driver
// loaded later, or where another was unloaded, would have no names or the
// other's.
struct loaded_drivers {
  heap_watch heap;
  host::driver reference{driver_path()};
  host::driver long_texts{LONG_TEXTS_LIBRARY};
};

const loaded_drivers& drivers() {
  static const loaded_drivers all;
  return all;
}

struct driver_case {
  const char* name;
  const host::driver loaded_drivers::*library;
  // The stems whose core operations keep no state and show nothing: racing
  // calls of the others also race in the driver's own state, which is not
  // the frame's.
  bool (*stateless)(std::string_view stem);
};

// The reference driver's inputs, names and texts are constants; only its
// outputs keep state.
bool reference_stateless(std::string_view stem) {
  return stem != "sa" && stem != "sad" && stem != "sb" && stem != "rsa" && stem != "rsad" &&
         stem != "rsb";
}
bool every_stem(std::string_view) { return true; }

class concurrent_text_calls : public ::testing::TestWithParam<driver_case> {};

TEST_P(concurrent_text_calls, keep_each_calls_copies_its_own) {
  const host::driver& library = drivers().*GetParam().library;
  ASSERT_TRUE(library.loaded()) << library.error();
  ASSERT_TRUE(library.missing().empty()) << library.missing().front();
  const text_calls calls(library, GetParam().stateless);
  ASSERT_FALSE(calls.all().empty());

  const std::map<std::string_view, std::string> before = answers_alone(calls);
  const threaded_run run = from_threads(calls, drivers().heap);
  EXPECT_EQ(run.bad_results, 0);
  // The first round leaves the threads' own blocks of the C runtime behind.
  EXPECT_LE(run.heap_after_round.back(), run.heap_after_round.front() + 1024)
      << "blocks lost to racing calls";
  EXPECT_EQ(answers_alone(calls), before);
}

INSTANTIATE_TEST_SUITE_P(
    drivers, concurrent_text_calls,
    ::testing::Values(driver_case{"reference", &loaded_drivers::reference, reference_stateless},
                      driver_case{"long_texts", &loaded_drivers::long_texts, every_stem}),
    [](const ::testing::TestParamInfo<driver_case>& info) { return info.param.name; });

}  // namespace
}  // namespace systemepc::boundary_test
