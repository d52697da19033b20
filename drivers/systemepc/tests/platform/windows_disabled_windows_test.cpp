// The disabled-window list of the Windows notice, on its own: it needs no
// window system, so it runs natively as well as under Wine, with this OS's
// private memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "disabled_window_entries.h"
#include "memory/memory.h"
#include "platform/windows/disabled_windows.h"

namespace {

using systemepc::platform::disabled_window_list;
using systemepc::testing::disabled_entry;
using systemepc::testing::entries;

class disabled_windows : public ::testing::Test {
 protected:
  void SetUp() override { systemepc::memory::open_private_memory(); }
  void TearDown() override { systemepc::memory::close_private_memory(); }
};

TEST_F(disabled_windows, a_thread_enables_its_own_entries_newest_first_and_leaves_the_others) {
  int window[4];
  disabled_window_list list;
  ASSERT_TRUE(list.push_front(7, &window[0]));
  ASSERT_TRUE(list.push_front(8, &window[1]));
  ASSERT_TRUE(list.push_front(7, &window[2]));
  ASSERT_TRUE(list.push_front(9, &window[3]));

  std::vector<void*> enabled;
  list.release_thread(7, [&enabled](void* w) { enabled.push_back(w); });
  EXPECT_EQ(enabled, (std::vector<void*>{&window[2], &window[0]}));
  EXPECT_EQ(entries(list), (std::vector<disabled_entry>{{9, &window[3]}, {8, &window[1]}}));

  enabled.clear();
  list.release_thread(7, [&enabled](void* w) { enabled.push_back(w); });
  EXPECT_TRUE(enabled.empty());
  list.release_thread(8, [&enabled](void* w) { enabled.push_back(w); });
  list.release_thread(9, [&enabled](void* w) { enabled.push_back(w); });
  EXPECT_EQ(enabled, (std::vector<void*>{&window[1], &window[3]}));
  EXPECT_TRUE(list.empty());
}

TEST_F(disabled_windows, an_entry_added_while_enabling_is_kept) {
  int window[3];
  disabled_window_list list;
  ASSERT_TRUE(list.push_front(7, &window[0]));
  ASSERT_TRUE(list.push_front(7, &window[1]));
  // A window procedure running inside EnableWindow may start a notice of
  // another thread's kind; the walk must survive the list changing under it.
  list.release_thread(7, [&](void* w) {
    if (w == &window[1]) list.push_front(8, &window[2]);
  });
  EXPECT_EQ(entries(list), (std::vector<disabled_entry>{{8, &window[2]}}));
  list.release_thread(8, [](void*) {});
}

// Notices of several threads at once share the list: each thread pushes
// and releases its own entries while the others do the same. An entry lost
// between two threads' changes of the front is never enabled again; one
// unlinked while another thread pushes in front of it is used once freed.
// The ThreadSanitizer build runs this too.
TEST_F(disabled_windows, threads_pushing_and_releasing_at_once_each_get_back_their_own) {
  constexpr int threads = 8;
  constexpr int rounds = 2000;
  constexpr int per_round = 3;
  disabled_window_list list;
  int window[threads][per_round];
  std::atomic<int> waiting{threads};
  std::vector<int> failures(threads, 0);
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      const auto id = static_cast<std::uint32_t>(100 + t);
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      for (int round = 0; round < rounds; ++round) {
        for (int w = 0; w < per_round; ++w) {
          if (!list.push_front(id, &window[t][w])) ++failures[t];
        }
        std::vector<void*> enabled;
        list.release_thread(id, [&enabled](void* w) { enabled.push_back(w); });
        std::vector<void*> own;  // newest first
        for (int w = per_round - 1; w >= 0; --w) own.push_back(&window[t][w]);
        if (enabled != own) ++failures[t];
      }
    });
  }
  for (std::thread& t : running) t.join();
  EXPECT_EQ(failures, std::vector<int>(threads, 0)) << "rounds whose entries did not come back";
  EXPECT_TRUE(list.empty());
}

#ifdef _WIN32
// Only the Windows private memory can be closed; the C heap always answers.
TEST(disabled_windows_without_memory, nothing_is_recorded) {
  int window;
  disabled_window_list list;  // the private memory is not open here
  EXPECT_FALSE(list.push_front(7, &window));
  EXPECT_TRUE(list.empty());
}
#endif

}  // namespace
