// A call of the tracer from a DllMain, under the loader's lock, while
// another thread's first call is loading the driver (and waits for that
// lock): the call goes on without the driver instead of waiting for it, and
// neither thread is stuck.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "entry_points/table.h"
#include "host/call.h"
#include "host/value.h"
#include "traced_library.h"

namespace systemepc::tracer_test {
namespace {

TEST(tracer_library_windows, a_call_under_the_loader_lock_does_not_wait_for_the_driver) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "systemepc_tracer_test_go");
  ASSERT_NE(go, nullptr);
  traced tracer(bin(TRACER_FILE), bin(FAKE_DRIVER_FILE).c_str(), trace);
  void* ea = tracer.entry("ea");
  ASSERT_NE(ea, nullptr);
  std::atomic<int> worker_answer{-1};
  std::thread worker([&] {
    WaitForSingleObject(go, INFINITE);
    const host::value arguments[] = {5};
    const host::value answer = host::call(*entry_points::find("ea"), ea, arguments);
    worker_answer = std::get<int>(answer);
  });
  Sleep(100);  // the worker waits for the event, past its thread's attach
  host::library helper(bin("tracer_loader_lock_helper.dll"));
  worker.join();
  CloseHandle(go);
  ASSERT_TRUE(helper.loaded()) << helper.error();
  EXPECT_EQ(worker_answer.load(), 15) << "the first call reached the driver";
  const int* helper_answer = static_cast<const int*>(helper.symbol("helper_answer"));
  ASSERT_NE(helper_answer, nullptr);
  EXPECT_EQ(*helper_answer, 777) << "the call under the lock answers as a driver without channels";
  tracer.close();
  const std::string text = read_file(trace);
  EXPECT_EQ(lines_starting(text, "call ").size(), 2u) << text;
}

}  // namespace
}  // namespace systemepc::tracer_test
