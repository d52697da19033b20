// Real Win32 windows for the tests that show the calibration notice (under
// Wine, on an X display without a window manager): test windows that log
// the WM_ENABLE messages they receive, a message pump, and the ways to find
// the notice's message box, look at it and close it with OK.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace systemepc::testing {

// How long any wait for a message box lasts at most.
constexpr std::chrono::seconds box_wait{20};

// Runs this thread's messages until done() holds or the time is up; answers
// whether done() held.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Runs the messages already waiting.
void pump_waiting();

std::string class_of(HWND window);

// A top-level window of the calling thread at a place of its own (slot 0
// to 5), shown without taking the foreground when visible. No caption:
// Wine waits for a window manager when it hides a captioned window.
HWND make_window(bool visible, int slot);

// The WM_ENABLE messages the test windows received, true for enabled,
// oldest first.
std::vector<bool> enable_events(HWND window);
void clear_enable_log();

// A shown message box (dialog class "#32770") of this title, Windows-1252
// bytes, that the thread has open; null when there is none.
HWND find_box(std::string_view title, DWORD thread);
// Every dialog the thread has open, whatever its title.
std::vector<HWND> dialogs_of(DWORD thread);
// Closes a box as its OK button does.
void press_ok(HWND box);

// A message box as the user sees it.
struct box_view {
  bool found = false;
  std::string title;
  std::string text;  // the box's static text, control 0xFFFF
  HWND owner = nullptr;
  std::vector<int> buttons;   // control ids of the visible buttons
  std::vector<bool> enabled;  // the watched windows, in the order given
};

box_view look_at(HWND box, const std::vector<HWND>& watched);

// A second thread that waits (bounded) for a thread's message box of a
// title, looks at it once it is shown, and closes it with OK. When no such
// box comes in time, every dialog the thread has open is closed all the
// same, so that the call that shows it returns.
class box_closer {
 public:
  box_closer(std::string_view title, DWORD thread, std::vector<HWND> watched);
  box_closer(const box_closer&) = delete;
  box_closer& operator=(const box_closer&) = delete;
  ~box_closer();

  // Called once the notice has returned: the box as it was seen.
  box_view finish();

 private:
  void watch(DWORD thread, const std::vector<HWND>& watched);

  std::string title_;
  std::atomic<bool> stop_{false};
  box_view view_;
  std::thread watcher_;
};

// A thread with one visible window of its own that calls show(), which
// shows a notice and returns once it is closed, and keeps its window until
// released. At the end any box it still has open is closed (bounded).
class notice_thread {
 public:
  notice_thread(std::function<void()> show, int slot);
  notice_thread(const notice_thread&) = delete;
  notice_thread& operator=(const notice_thread&) = delete;
  ~notice_thread();

  DWORD thread() const { return thread_; }
  HWND window() const { return window_; }
  bool started() const { return ready_; }
  bool done() const { return done_; }
  void release() { released_ = true; }

  // Waits (bounded) for the thread's box of this title; fails the test
  // when none comes.
  void wait_for_box(std::string_view title, HWND* box) const;
  // Waits (bounded) for show() to return; fails the test when it does not.
  void wait_until_done() const;

 private:
  void run(const std::function<void()>& show, int slot);

  DWORD thread_ = 0;
  HWND window_ = nullptr;
  std::atomic<bool> ready_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> released_{false};
  std::thread runner_;
};

}  // namespace systemepc::testing
