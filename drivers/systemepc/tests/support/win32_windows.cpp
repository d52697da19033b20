/*
 * Creates real windows and drives message boxes from more than one thread. A notice blocks the
 * thread that shows it, so another thread has to find the box, record what it looks like and post
 * OK to it: box_closer does this from a watcher thread, while notice_thread shows the notice on
 * its own thread and leaves the box to the test. Window procedures run on the thread that owns the
 * window, so the WM_ENABLE log is shared under a lock. Waits on the test's side go through
 * pump_until, which keeps the waiting thread's own windows answering.
 */
#include "win32_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace systemepc::testing {

namespace {

constexpr char window_class[] = "systemepc_test_window";
constexpr char dialog_class[] = "#32770";

std::mutex enable_log_lock;
std::vector<std::pair<HWND, bool>> enable_log;

LRESULT CALLBACK test_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_ENABLE) {
    const std::lock_guard hold(enable_log_lock);
    enable_log.emplace_back(window, w != 0);
  }
  return DefWindowProcA(window, message, w, l);
}

void register_window_class() {
  WNDCLASSA description = {};
  description.lpfnWndProc = test_window_procedure;
  description.hInstance = GetModuleHandleA(nullptr);
  description.lpszClassName = window_class;
  RegisterClassA(&description);  // a second registration fails harmlessly
}

BOOL CALLBACK collect_dialog(HWND window, LPARAM found) {
  if (class_of(window) == dialog_class)
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  // TRUE continues the enumeration; FALSE would stop it at the first window.
  return TRUE;
}

DWORD thread_of(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

}  // namespace

// Messages run first, then done(), then the clock, so even a limit of zero handles what is waiting
// and tests the condition once.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The wait ends on new input or after 10 ms. The timeout matters because done() often depends
    // on a flag that another thread sets without posting a message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void pump_waiting() {
  pump_until([] { return true; }, std::chrono::milliseconds(0));
}

std::string class_of(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

HWND make_window(bool visible, int slot) {
  register_window_class();
  // Windows are 200 wide and placed 220 apart, so neighbouring slots do not overlap: slot 0 starts
  // at x = 40, slot 5 at 1140.
  const HWND window =
      CreateWindowExA(0, window_class, "fen\xEAtre", WS_POPUP | WS_BORDER, 40 + 220 * slot, 40, 200,
                      120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

std::vector<bool> enable_events(HWND window) {
  const std::lock_guard hold(enable_log_lock);
  std::vector<bool> events;
  for (const auto& [logged, enabled] : enable_log) {
    if (logged == window) events.push_back(enabled);
  }
  return events;
}

void clear_enable_log() {
  const std::lock_guard hold(enable_log_lock);
  enable_log.clear();
}

HWND find_box(std::string_view title, DWORD thread) {
  const std::string wanted(title);
  // Several threads may show boxes of the same title, so the search goes on past a box that
  // belongs to another thread or is still hidden.
  for (HWND box = FindWindowA(dialog_class, wanted.c_str()); box != nullptr;
       box = FindWindowExA(nullptr, box, dialog_class, wanted.c_str())) {
    if (thread_of(box) == thread && IsWindowVisible(box)) return box;
  }
  return nullptr;
}

std::vector<HWND> dialogs_of(DWORD thread) {
  std::vector<HWND> dialogs;
  EnumThreadWindows(thread, collect_dialog, reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

// Posted, not sent: the call returns at once and the box's own message loop handles the command on
// its thread.
void press_ok(HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }

box_view look_at(HWND box, const std::vector<HWND>& watched) {
  box_view view;
  view.found = true;
  char text[1024] = {};
  GetWindowTextA(box, text, sizeof text);
  view.title = text;
  // Cleared so that a failed read of the control leaves an empty text and not the title read
  // before it.
  std::memset(text, 0, sizeof text);
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  view.text = text;
  view.owner = GetWindow(box, GW_OWNER);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (class_of(child) == "Button" && IsWindowVisible(child))
      view.buttons.push_back(GetDlgCtrlID(child));
  }
  for (const HWND window : watched) view.enabled.push_back(IsWindowEnabled(window) != FALSE);
  return view;
}

// The watcher starts during construction and uses the other members, so watcher_ must stay the
// last one declared in the class.
box_closer::box_closer(std::string_view title, DWORD thread, std::vector<HWND> watched)
    : title_(title),
      watcher_([this, thread, watched = std::move(watched)] { watch(thread, watched); }) {}

box_closer::~box_closer() {
  // After finish() the thread is no longer joinable, and joining it a second time would throw.
  if (watcher_.joinable()) finish();
}

// The join comes before view_ is read, which is why view_ needs no lock. If no matching box was
// seen, found is still false.
box_view box_closer::finish() {
  stop_ = true;
  watcher_.join();
  return view_;
}

void box_closer::watch(DWORD thread, const std::vector<HWND>& watched) {
  const auto deadline = std::chrono::steady_clock::now() + box_wait;
  while (!stop_) {
    if (const HWND box = find_box(title_, thread)) {
      // The box is examined before OK is posted, since closing it may destroy it and change the
      // state of the watched windows.
      view_ = look_at(box, watched);
      press_ok(box);
      return;
    }
    // Past the deadline the loop keeps closing dialogs until finish() sets stop_, in case one
    // opens late.
    if (std::chrono::steady_clock::now() >= deadline) {
      for (const HWND dialog : dialogs_of(thread)) press_ok(dialog);
    }
    Sleep(10);
  }
}

notice_thread::notice_thread(std::function<void()> show, int slot)
    : runner_([this, show = std::move(show), slot] { run(show, slot); }) {
  // Waiting for ready_ makes thread_ and window_ usable by the caller: run() sets both before it
  // stores the flag.
  const bool ready = pump_until([this] { return ready_.load(); }, std::chrono::seconds(10));
  EXPECT_TRUE(ready) << "a notice thread did not start";
}

notice_thread::~notice_thread() {
  release();
  const bool ended = pump_until(
      [this] {
        for (const HWND dialog : dialogs_of(thread_)) press_ok(dialog);
        return done_.load();
      },
      box_wait);
  if (!ended) {
    ADD_FAILURE() << "a notice thread did not end";
    // A join would block for good here, and destroying a joinable std::thread terminates the
    // program anyway, so the process ends with code 3.
    TerminateProcess(GetCurrentProcess(), 3);
  }
  runner_.join();
}

void notice_thread::run(const std::function<void()>& show, int slot) {
  thread_ = GetCurrentThreadId();
  window_ = make_window(true, slot);
  ready_ = true;
  show();
  done_ = true;
  // Keeps the window alive and answering after the notice has returned, until release() or for 20
  // seconds at most.
  pump_until([this] { return released_.load(); }, box_wait);
  // Must happen on this thread: Windows lets a window be destroyed only by the thread that created
  // it.
  DestroyWindow(window_);
}

void notice_thread::wait_for_box(std::string_view title, HWND* box) const {
  *box = nullptr;
  pump_until([&] { return (*box = find_box(title, thread_)) != nullptr; }, box_wait);
  ASSERT_NE(*box, nullptr) << "no message box within " << box_wait.count() << " s";
}

void notice_thread::wait_until_done() const {
  ASSERT_TRUE(pump_until([this] { return done_.load(); }, box_wait))
      << "the notice did not return within " << box_wait.count() << " s of its box closing";
}

}  // namespace systemepc::testing
