// The library's Windows notice class on real windows (under Wine): the
// platform library linked into this program, with its own private memory
// and its own process-wide disabled-window list.
#include <windows.h>

#include <gtest/gtest.h>

#include <string_view>
#include <type_traits>
#include <vector>

#include "disabled_window_entries.h"
#include "memory/memory.h"
#include "platform/windows/notice.h"
#include "win32_windows.h"

namespace {

using namespace systemepc::testing;
using systemepc::platform::process_disabled_windows;
using systemepc::platform::windows_notice;

// Built at load like the library's own instance: nothing runs before main.
static_assert(std::is_trivially_destructible_v<windows_notice>);
// constinit rejects this line if construction needs code at run time, and the assertion above
// rules out a destructor registered for exit.
[[maybe_unused]] constinit windows_notice constant_notice;

constexpr std::string_view notice_title = "Message envoy\xE9 par calibration";
// The literal is split after \xE9 because a hex escape takes in the hex digits that follow it, and
// the "e" of "elle" is one.
constexpr std::string_view notice_text =
    "(cet exemple n'a aucune action r\xE9"
    "elle)";

class notice_class : public ::testing::Test {
 protected:
  void SetUp() override {
    systemepc::memory::open_private_memory();
    // The expected texts are Windows-1252 bytes and the box is read back through the ANSI
    // functions, so under another code page \xE9 could come back as a different byte and the
    // comparisons would mislead.
    ASSERT_EQ(GetACP(), 1252u);
    clear_enable_log();
  }
  void TearDown() override { systemepc::memory::close_private_memory(); }
};

TEST_F(notice_class, leaves_windows_enabled_when_no_entry_can_be_recorded) {
  systemepc::memory::close_private_memory();
  const HWND visible = make_window(true, 0);
  ASSERT_NE(visible, GetForegroundWindow());

  box_view box;
  {
    // The closer must be running before show(), which blocks this thread until the box is closed.
    box_closer closer(notice_title, GetCurrentThreadId(), {visible});
    windows_notice().show(notice_title, notice_text);
    box = closer.finish();
  }
  DestroyWindow(visible);
  systemepc::memory::open_private_memory();  // for TearDown
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, notice_text);
  // The closer samples this state while the box is open; the empty log checked next also rules out
  // a disable that was undone before or after that moment.
  EXPECT_EQ(box.enabled, std::vector<bool>{true});
  EXPECT_TRUE(enable_events(visible).empty());
  EXPECT_TRUE(process_disabled_windows.empty());
}

TEST_F(notice_class, a_thread_closing_its_notice_leaves_another_threads_windows_disabled) {
  const auto show = [] { windows_notice().show(notice_title, notice_text); };

  notice_thread first(show, 5);
  HWND first_box = nullptr;
  // A fatal failure inside wait_for_box returns from that helper alone; the wrapper ends the test
  // as well, so a null box never reaches press_ok.
  ASSERT_NO_FATAL_FAILURE(first.wait_for_box(notice_title, &first_box));
  EXPECT_FALSE(IsWindowEnabled(first.window()));
  {
    notice_thread second(show, 5);
    HWND second_box = nullptr;
    ASSERT_NO_FATAL_FAILURE(second.wait_for_box(notice_title, &second_box));
    EXPECT_FALSE(IsWindowEnabled(second.window()));
    // The newest entry comes first, so the second thread's window is listed ahead of the first's.
    EXPECT_EQ(entries(process_disabled_windows),
              (std::vector<disabled_entry>{{second.thread(), second.window()},
                                           {first.thread(), first.window()}}));

    // The later notice closes while the earlier one is still open, so its clean-up runs with
    // another thread's entry in the shared list.
    press_ok(second_box);
    ASSERT_NO_FATAL_FAILURE(second.wait_until_done());
    EXPECT_TRUE(IsWindowEnabled(second.window()));
    EXPECT_FALSE(IsWindowEnabled(first.window()));
    EXPECT_EQ(entries(process_disabled_windows),
              (std::vector<disabled_entry>{{first.thread(), first.window()}}));
  }
  press_ok(first_box);
  ASSERT_NO_FATAL_FAILURE(first.wait_until_done());
  EXPECT_TRUE(IsWindowEnabled(first.window()));
  EXPECT_TRUE(process_disabled_windows.empty());
}

}  // namespace
