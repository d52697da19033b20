// The frame's lock of a serialized driver, from host threads: calls from
// several threads at once reach a serialized driver's core one at a time,
// and reach the same core built without the option side by side. The core
// (overlap_driver.cpp) reports the most calls it had in progress at once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/library.h"
#ifdef TRACER_LIBRARY
#include "scoped_environment.h"
#include "temporary_folder.h"
#endif

namespace {

constexpr int thread_count = 6;
constexpr int calls_per_thread = 10;

using ea_call = int(int);

// The most calls of the core in progress at once while thread_count
// threads call it; every call's answer checked.
int most_at_once(const std::string& path) {
  systemepc::host::library driver;
  EXPECT_TRUE(driver.open(path)) << path << ": " << driver.error();
  if (!driver.loaded()) return 0;
  auto* cea = driver.get<ea_call>("cea");
  if (cea == nullptr) {
    ADD_FAILURE() << path << " has no cea";
    return 0;
  }
  cea(0);
  std::vector<std::thread> threads;
  std::vector<int> wrong(thread_count, 0);
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < calls_per_thread; ++i) wrong[t] += cea(1) != 1;
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < thread_count; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  return cea(0);
}

TEST(serialized_driver, reaches_its_core_one_call_at_a_time) {
  EXPECT_EQ(most_at_once(SERIALIZED_LIBRARY), 1);
}

TEST(serialized_driver, without_the_option_calls_overlap_in_the_core) {
  EXPECT_GE(most_at_once(UNSERIALIZED_LIBRARY), 2);
}

#ifdef TRACER_LIBRARY
// Through the tracer, which sits in front of the lock: the host's calls
// still overlap there and are noted so, and the driver's core still takes
// them one at a time, each answer right.
TEST(serialized_driver, through_the_tracer_its_overlapping_calls_are_noted) {
  const systemepc::testing::temporary_folder folder("systemepc_lock_test");
  const std::string trace = (folder.path() / "trace.log").string();
  {
    const systemepc::testing::scoped_environment kept(
        {"SYSTEMEPC_TRACE_DRIVER", "SYSTEMEPC_TRACE_FILE"});
    systemepc::testing::scoped_environment::set("SYSTEMEPC_TRACE_DRIVER", SERIALIZED_LIBRARY);
    systemepc::testing::scoped_environment::set("SYSTEMEPC_TRACE_FILE", trace);
    EXPECT_EQ(most_at_once(TRACER_LIBRARY), 1);
  }
  std::ifstream file(trace);
  std::stringstream text;
  text << file.rdbuf();
  int calls = 0, overlaps = 0;
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with("call ")) {
      ++calls;
      EXPECT_NE(line.find(" -> i:"), std::string::npos) << line;
    }
    if (line.starts_with("note ") && line.find(" overlap ") != std::string::npos) ++overlaps;
  }
  EXPECT_EQ(calls, 2 + thread_count * calls_per_thread) << text.str();
  EXPECT_GT(overlaps, 0) << text.str();
}
#endif

}  // namespace
