// The steps of the Windows calibration notice against a recording fake of
// its window calls: a desktop of named windows, each call logged in order.
// The steps need no <windows.h>, so this runs natively as well as under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disabled_window_entries.h"
#include "driver_texts.h"
#include "memory/memory.h"
#include "platform/windows/notice.h"

namespace {

using namespace systemepc::platform;
using systemepc::testing::entries;
using call_log = std::vector<std::string>;

// The fakes hand these ids back unchanged, and the steps tell windows apart by comparing them, so
// the values need only differ. None of the thread ids may be 0, because
// fake_window_thread_process_id answers 0 for a handle it does not know.
constexpr std::uint32_t this_process = 10;
constexpr std::uint32_t other_process = 20;
constexpr std::uint32_t this_thread = 100;     // the thread that shows the notice
constexpr std::uint32_t sibling_thread = 200;  // another thread of this process
constexpr std::uint32_t foreign_thread = 300;  // a thread of another process

// The six-window test expects both texts back whole, so each has to stay within the 511 bytes at
// which the notice cuts.
constexpr std::string_view notice_title = systemepc::testing::driver_texts::notice_title;
constexpr std::string_view notice_text = systemepc::testing::driver_texts::notice_text;

// The address of an element in fake_desktop::windows serves as its window handle. With the
// defaults, {"A"} is a shown, enabled window of the calling thread, which the notice disables
// unless it is in the foreground.
struct fake_window {
  // Not owned; the tests point it at string literals. It may be null in a one_window_case, but not
  // on a desktop, where handle() compares it as a string.
  const char* name;
  std::uint32_t thread = this_thread;
  std::uint32_t process = this_process;
  bool visible = true;
  bool enabled = true;
};

// What MessageBoxA was given, and the desktop at that moment.
struct shown_box {
  std::string owner;
  std::string text;
  std::string title;
  std::uint32_t type = 0;
  // Holds whatever is disabled while the box is up, including windows the host or another thread's
  // notice had disabled before.
  std::vector<std::string> disabled;                            // windows, in desktop order
  std::vector<std::pair<std::uint32_t, std::string>> recorded;  // the list, front first
};

// The top-level windows in EnumWindows order, which one is in the
// foreground, and the log of every call but GetCurrentThreadId and
// GetCurrentProcessId, which only answer this_thread and this_process.
struct fake_desktop {
  // Fill this before the notice runs and leave its size alone afterwards: growing the vector could
  // move the elements and leave handles in the log's lookups and in fake_disabled pointing
  // nowhere.
  std::vector<fake_window> windows;
  std::string foreground;  // a window's name; empty for none
  call_log calls;
  std::vector<shown_box> boxes;
  // Called from fake_enable_window, in the middle of the walk over windows, so it may change
  // fields or the foreground but must not add or remove windows.
  std::function<void(const std::string& disabled)> after_disable;  // may move the foreground
  // Stands for what other threads do while the user has the box open; it runs after the box's
  // state is recorded and before the box answers.
  std::function<void()> while_box_open;

  // Gives the first window of that name, so names on one desktop should be unique, or null when
  // there is none.
  void* handle(std::string_view name) {
    for (fake_window& window : windows) {
      if (window.name == name) return &window;
    }
    return nullptr;
  }
  // Looks the handle up by address instead of casting it, so a wrong pointer from the steps is not
  // dereferenced and shows in the log as "an unknown window".
  fake_window* window(void* handle) {
    for (fake_window& window : windows) {
      if (&window == handle) return &window;
    }
    return nullptr;
  }
  std::string name(void* handle) {
    if (handle == nullptr) return "none";
    const fake_window* const found = window(handle);
    return found != nullptr ? found->name : "an unknown window";
  }
};

// Global because fake_message_box reads it while a notice is open. The tests share it, so each one
// has to leave it empty; TearDown drops whatever a failed test left behind.
disabled_window_list fake_disabled;

fake_desktop& desktop_of(void* context) { return *static_cast<fake_desktop*>(context); }

int fake_enum_windows(void* context, window_visitor visit, std::intptr_t parameter) noexcept {
  fake_desktop* const desktop = &desktop_of(context);
  desktop->calls.push_back("EnumWindows");
  // A visitor that returns 0 ends the walk, as with EnumWindows, and the extra log line makes an
  // early stop fail the comparison of calls.
  for (fake_window& window : desktop->windows) {
    if (visit(&window, parameter) == 0) {
      desktop->calls.push_back(std::string("stopped at ") + window.name);
      break;
    }
  }
  return 1;
}

std::uint32_t fake_window_thread_process_id(void* context, void* handle,
                                            std::uint32_t* process) noexcept {
  fake_desktop* const desktop = &desktop_of(context);
  // The wording records whether the caller passed a place for the process id: the walk asks for
  // the thread alone, the choice of owner asks for both.
  desktop->calls.push_back((process != nullptr ? "thread and process of " : "thread of ") +
                           desktop->name(handle));
  const fake_window* const window = desktop->window(handle);
  // An unknown handle yields thread 0 and leaves *process unwritten.
  if (window == nullptr) return 0;
  if (process != nullptr) *process = window->process;
  return window->thread;
}

int fake_is_window_visible(void* context, void* handle) noexcept {
  fake_desktop* const desktop = &desktop_of(context);
  desktop->calls.push_back("visible " + desktop->name(handle));
  const fake_window* const window = desktop->window(handle);
  return window != nullptr && window->visible ? 1 : 0;
}

int fake_is_window_enabled(void* context, void* handle) noexcept {
  fake_desktop* const desktop = &desktop_of(context);
  desktop->calls.push_back("enabled " + desktop->name(handle));
  const fake_window* const window = desktop->window(handle);
  return window != nullptr && window->enabled ? 1 : 0;
}

void* fake_foreground_window(void* context) noexcept {
  fake_desktop* const desktop = &desktop_of(context);
  desktop->calls.push_back("foreground");
  return desktop->foreground.empty() ? nullptr : desktop->handle(desktop->foreground);
}

int fake_enable_window(void* context, void* handle, int enable) noexcept {
  fake_desktop* const desktop = &desktop_of(context);
  const std::string name = desktop->name(handle);
  // Any value other than 0 or 1 is logged as a raw call, so it cannot pass for a plain enable or
  // disable.
  if (enable == 0 || enable == 1) {
    desktop->calls.push_back((enable == 1 ? "enable " : "disable ") + name);
  } else {
    desktop->calls.push_back("EnableWindow(" + name + ", " + std::to_string(enable) + ")");
  }
  fake_window* const window = desktop->window(handle);
  if (window == nullptr) return 0;
  // Read before the flag changes, since EnableWindow reports whether the window was disabled
  // beforehand.
  const bool was_disabled = !window->enabled;
  window->enabled = enable != 0;
  // Runs once the window is marked disabled, so a foreground change made here is what the next
  // foreground call answers.
  if (enable == 0 && desktop->after_disable) desktop->after_disable(name);
  return was_disabled ? 1 : 0;
}

std::uint32_t fake_current_thread_id(void* /*context*/) noexcept { return this_thread; }
std::uint32_t fake_current_process_id(void* /*context*/) noexcept { return this_process; }

int fake_message_box(void* context, void* owner, const char* text, const char* title,
                     std::uint32_t type) noexcept {
  fake_desktop* const desktop = &desktop_of(context);
  desktop->calls.push_back("box owned by " + desktop->name(owner));
  shown_box box;
  box.owner = desktop->name(owner);
  // A null text is recorded as a word, since building a std::string from a null pointer is
  // undefined.
  box.text = text != nullptr ? text : "(null)";
  box.title = title != nullptr ? title : "(null)";
  box.type = type;
  for (const fake_window& window : desktop->windows) {
    if (!window.enabled) box.disabled.push_back(window.name);
  }
  // Handles become names here, so an expectation can read {this_thread, "E"} instead of an
  // address.
  for (const auto& [thread, window] : entries(fake_disabled))
    box.recorded.emplace_back(thread, desktop->name(window));
  // Stored before while_box_open runs, so windows disabled or recorded by that hook do not appear
  // in the box's record.
  desktop->boxes.push_back(std::move(box));
  if (desktop->while_box_open) desktop->while_box_open();
  return 1;  // IDOK
}

// The window calls of a desktop, with it as their context.
window_calls calls_of(fake_desktop& desktop) {
  // The functions go by position, so their order has to match the members of window_calls. The
  // desktop is held by pointer and must outlive the result.
  return {&desktop,
          fake_enum_windows,
          fake_window_thread_process_id,
          fake_is_window_visible,
          fake_is_window_enabled,
          fake_foreground_window,
          fake_enable_window,
          fake_current_thread_id,
          fake_current_process_id,
          fake_message_box};
}

// The notice on that desktop, recorded in the test's list.
void show_on(fake_desktop& desktop, std::string_view title = notice_title,
             std::string_view text = notice_text) {
  const window_calls calls = calls_of(desktop);
  windows_notice(calls, fake_disabled).show(title, text);
}

class notice_steps_test : public ::testing::Test {
 protected:
  // The list keeps its entries in the private memory, so it has to be open before a notice can
  // record a window.
  void SetUp() override { systemepc::memory::open_private_memory(); }
  void TearDown() override {
    // The entries must go before the memory holding them is closed. The empty callback drops them
    // without touching a window. These two threads are the ones the tests here record under; a
    // test that pushes for another thread needs a release here too.
    fake_disabled.release_thread(this_thread, [](void*) {});
    fake_disabled.release_thread(sibling_thread, [](void*) {});
    systemepc::memory::close_private_memory();
  }

  void show(std::string_view title = notice_title, std::string_view text = notice_text) {
    show_on(fake, title, text);
  }

  // The single box shown; fails the test when there was not exactly one.
  void only_box(shown_box* box) {
    // ASSERT_EQ returns from the enclosing function, which must therefore be void; that is why the
    // box comes back through a pointer and callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_EQ(fake.boxes.size(), 1u);
    *box = fake.boxes.front();
  }

  std::vector<std::string> disabled_now() const {
    std::vector<std::string> names;
    for (const fake_window& window : fake.windows) {
      if (!window.enabled) names.push_back(window.name);
    }
    return names;
  }

  fake_desktop fake;
};

// Each spared window fails a different test: B the thread, C visibility, D enabled, F the
// foreground. F stands before E so that the walk is seen to go on after the foreground window.
TEST_F(notice_steps_test, a_host_with_six_windows_step_by_step) {
  fake.windows = {
      {"A"},                                          // disabled for the box
      {"B", sibling_thread},                          // another thread's
      {"C", this_thread, this_process, false},        // hidden
      {"D", this_thread, this_process, true, false},  // disabled by the host
      {"F"},                                          // in the foreground
      {"E"},                                          // disabled for the box
  };
  fake.foreground = "F";

  show();

  // The last "foreground" comes after the walk and picks the owner. Enabling then runs newest
  // first, E before A, because entries are pushed at the front of the list.
  const call_log expected = {
      "EnumWindows",
      "thread of A",
      "visible A",
      "enabled A",
      "foreground",
      "disable A",
      "thread of B",
      "thread of C",
      "visible C",
      "thread of D",
      "visible D",
      "enabled D",
      "thread of F",
      "visible F",
      "enabled F",
      "foreground",
      "thread of E",
      "visible E",
      "enabled E",
      "foreground",
      "disable E",
      "foreground",
      "thread and process of F",
      "box owned by F",
      "enable E",
      "enable A",
  };
  EXPECT_EQ(fake.calls, expected);
  shown_box box;
  ASSERT_NO_FATAL_FAILURE(only_box(&box));
  EXPECT_EQ(box.text, notice_text);
  EXPECT_EQ(box.title, notice_title);
  EXPECT_EQ(box.type, 0u);  // MB_OK, no other flag
  // D is here because the host disabled it, yet it is missing from the recorded list below, and so
  // it is still disabled once the notice has gone.
  EXPECT_EQ(box.disabled, (std::vector<std::string>{"A", "D", "E"}));
  using recorded = std::pair<std::uint32_t, std::string>;
  EXPECT_EQ(box.recorded, (std::vector<recorded>{{this_thread, "E"}, {this_thread, "A"}}));
  EXPECT_EQ(disabled_now(), std::vector<std::string>{"D"});
  EXPECT_TRUE(fake_disabled.empty());
}

// A desktop of one window W, or of none: step 2 tests W in the order
// thread, visible, enabled, foreground, and the first test that fails
// leaves it alone; step 3 makes W the owner when it is in the foreground
// and belongs to the calling thread.
struct one_window_case {
  const char* what;
  fake_window window;  // a null name for an empty desktop
  // Must be false when the window has no name, because the foreground is set from that name.
  bool in_foreground;
  call_log calls;  // the whole sequence
};

// The number of "foreground" entries tells the steps apart: one comes from the owner step in every
// case, and a second appears when W passed the thread, visible and enabled tests. "thread and
// process of W" follows only if some window is in the foreground.
TEST_F(notice_steps_test, one_window_through_the_steps) {
  const one_window_case cases[] = {
      {"no window at all", {nullptr}, false, {"EnumWindows", "foreground", "box owned by none"}},
      {"another thread's",
       {"W", sibling_thread},
       false,
       {"EnumWindows", "thread of W", "foreground", "box owned by none"}},
      {"another process's",
       {"W", foreign_thread, other_process},
       false,
       {"EnumWindows", "thread of W", "foreground", "box owned by none"}},
      {"hidden",
       {"W", this_thread, this_process, false},
       false,
       {"EnumWindows", "thread of W", "visible W", "foreground", "box owned by none"}},
      {"already disabled",
       {"W", this_thread, this_process, true, false},
       false,
       {"EnumWindows", "thread of W", "visible W", "enabled W", "foreground", "box owned by none"}},
      {"the calling thread's, in the foreground",
       {"W"},
       true,
       {"EnumWindows", "thread of W", "visible W", "enabled W", "foreground", "foreground",
        "thread and process of W", "box owned by W"}},
      {"another thread's of this process, in the foreground",
       {"W", sibling_thread},
       true,
       {"EnumWindows", "thread of W", "foreground", "thread and process of W",
        "box owned by none"}},
      {"another process's, in the foreground",
       {"W", foreign_thread, other_process},
       true,
       {"EnumWindows", "thread of W", "foreground", "thread and process of W",
        "box owned by none"}},
      {"the calling thread's, shown, enabled, in the background",
       {"W"},
       false,
       {"EnumWindows", "thread of W", "visible W", "enabled W", "foreground", "disable W",
        "foreground", "box owned by none", "enable W"}},
  };
  for (const one_window_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new desktop for each case starts with an empty log. The disabled list is shared between
    // cases, hence the check at the end of the loop that it is empty again.
    fake_desktop desk;
    if (c.window.name != nullptr) desk.windows = {c.window};
    if (c.in_foreground) desk.foreground = c.window.name;
    show_on(desk);
    EXPECT_EQ(desk.calls, c.calls);
    // The notice must leave W as it found it: enabled again if it was disabled for the box, still
    // disabled if the host had done that. The empty desktop passes because its nameless window
    // defaults to enabled.
    EXPECT_EQ(desk.windows.empty() || desk.windows.front().enabled, c.window.enabled);
    EXPECT_TRUE(fake_disabled.empty());
  }
}

// Nothing is in the foreground when A is tested, so A is disabled; that brings B forward, so B is
// spared and becomes the owner, while C is disabled. With one answer kept for the whole walk, B
// would have been disabled too.
TEST_F(notice_steps_test, foreground_is_asked_afresh_for_each_window) {
  fake.windows = {{"A"}, {"B"}, {"C"}};
  // Disabling A brings B to the foreground, as a host's window procedure may.
  fake.after_disable = [this](const std::string& disabled) {
    if (disabled == "A") fake.foreground = "B";
  };

  show();

  EXPECT_EQ(fake.calls, (call_log{"EnumWindows",
                                  "thread of A",
                                  "visible A",
                                  "enabled A",
                                  "foreground",
                                  "disable A",
                                  "thread of B",
                                  "visible B",
                                  "enabled B",
                                  "foreground",
                                  "thread of C",
                                  "visible C",
                                  "enabled C",
                                  "foreground",
                                  "disable C",
                                  "foreground",
                                  "thread and process of B",
                                  "box owned by B",
                                  "enable C",
                                  "enable A"}));
}

TEST_F(notice_steps_test, another_threads_entries_stay_recorded_and_disabled) {
  fake.windows = {{"A"}, {"S1", sibling_thread}, {"S2", sibling_thread}, {"E"}};
  // Another thread's notice, open before this one and one opened meanwhile.
  fake.windows[1].enabled = false;
  // Together with the cleared flag this is the state another thread's open notice leaves: the
  // window disabled and its entry in the list.
  ASSERT_TRUE(fake_disabled.push_front(sibling_thread, fake.handle("S1")));
  // By now the list reads E, A, S1 from the front; this push makes it S2, E, A, S1. Releasing this
  // thread's entries must take the two in the middle and leave S2, S1.
  fake.while_box_open = [this] {
    fake.windows[2].enabled = false;
    ASSERT_TRUE(fake_disabled.push_front(sibling_thread, fake.handle("S2")));
  };

  show();

  // The end of the log is enough here: it shows that E and A are enabled after the box closes and
  // that neither S1 nor S2 is.
  const call_log tail(fake.calls.end() - 3, fake.calls.end());
  EXPECT_EQ(tail, (call_log{"box owned by none", "enable E", "enable A"}));
  EXPECT_EQ(disabled_now(), (std::vector<std::string>{"S1", "S2"}));
  EXPECT_EQ(entries(fake_disabled),
            (std::vector<systemepc::testing::disabled_entry>{{sibling_thread, fake.handle("S2")},
                                                             {sibling_thread, fake.handle("S1")}}));
}

TEST_F(notice_steps_test, texts_longer_than_the_box_holds_are_cut_at_511_bytes) {
  const std::string long_title(600, 't');
  const std::string long_text(1000, 'x');

  show(long_title, long_text);

  shown_box box;
  ASSERT_NO_FATAL_FAILURE(only_box(&box));
  // The fake reads the texts up to their terminating null, so equality also shows that the null
  // comes directly after byte 511.
  EXPECT_EQ(box.title, long_title.substr(0, 511));
  EXPECT_EQ(box.text, long_text.substr(0, 511));
}

#ifdef _WIN32
// Only the Windows private memory can be closed; the C heap always answers.
TEST_F(notice_steps_test, a_window_that_cannot_be_recorded_is_not_disabled) {
  // Neither window is in the foreground, so both pass all four tests and would be disabled if they
  // could be recorded.
  fake.windows = {{"A"}, {"B"}};
  systemepc::memory::close_private_memory();

  show();
  systemepc::memory::open_private_memory();  // for TearDown

  // The log has no "disable" after the "foreground" of A or B: recording comes first, and its
  // failure skips the disabling. In the other order a window could end up disabled with no entry
  // from which to enable it again.
  EXPECT_EQ(fake.calls, (call_log{"EnumWindows", "thread of A", "visible A", "enabled A",
                                  "foreground", "thread of B", "visible B", "enabled B",
                                  "foreground", "foreground", "box owned by none"}));
  EXPECT_TRUE(disabled_now().empty());
  EXPECT_TRUE(fake_disabled.empty());
}
#endif

}  // namespace
