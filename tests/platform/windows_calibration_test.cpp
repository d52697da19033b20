// The calibration notice on Windows. A host loads systemepc.dll by name and
// calls the three calibration entry points from a thread with windows of its
// own; a second thread finds the message box, notes what it sees while the
// box is open and closes it with OK; the DLL's import of MessageBoxA is
// redirected through a recorder, which notes the arguments and the windows'
// state at the moment of the call. The disabled-window list and the
// notice class are also driven directly, from the platform library linked
// into this program (with its own private memory).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "memory/memory.h"
#include "platform/windows/notice.h"
#include "systemepc.h"

namespace {

using namespace std::chrono_literals;
using systemepc::platform::disabled_window_list;
using systemepc::platform::windows_notice;

// Built at load like the library's own instance: nothing runs before main.
static_assert(std::is_trivially_destructible_v<windows_notice>);
[[maybe_unused]] constinit windows_notice constant_notice;

constexpr std::string_view notice_title = "Message envoy\xE9 par calibration";
constexpr std::string_view notice_text =
    "(cet exemple n'a aucune action r\xE9"
    "elle)";
constexpr auto box_wait = 20s;
constexpr char window_class[] = "systemepc_notice_test";
constexpr char helper_switch[] = "--foreground-window";

// ---------------------------------------------------------------------------
// Windows and messages

// Runs this thread's messages until done() holds or the time is up.
template <typename Done>
bool pump_until(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

std::string class_of(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK collect_box(HWND window, LPARAM found) {
  if (class_of(window) == "#32770") reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

// The message boxes (dialog class) that a thread has open.
std::vector<HWND> boxes_of(DWORD thread) {
  std::vector<HWND> boxes;
  EnumThreadWindows(thread, collect_box, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

BOOL CALLBACK collect_process_window(HWND window, LPARAM found) {
  auto& [process, windows] = *reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(found);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == process) windows.push_back(window);
  return TRUE;
}

// The top-level windows of a process.
std::vector<HWND> windows_of_process(DWORD process) {
  std::pair<DWORD, std::vector<HWND>> found{process, {}};
  EnumWindows(collect_process_window, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

// The WM_ENABLE messages the test windows received: true for enabled.
std::mutex enable_log_lock;
std::vector<std::pair<HWND, bool>> enable_log;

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

// A top-level window of the calling thread, shown without taking the
// foreground when visible. No caption: Wine waits for a window manager when
// it hides a captioned window, and there is none here.
HWND make_window(bool visible, int slot) {
  register_window_class();
  const HWND window =
      CreateWindowExA(0, window_class, "fen\xEAtre", WS_POPUP | WS_BORDER, 40 + 220 * slot, 40, 200,
                      120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

// ---------------------------------------------------------------------------
// The second thread that answers the notice

// What the closing thread saw while the box was open.
struct box_view {
  bool found = false;
  std::string title;
  std::string text;
  HWND owner = nullptr;
  std::vector<int> buttons;   // control ids of the visible buttons
  std::vector<bool> enabled;  // the watched windows, in the order given
};

box_view look_at(HWND box, const std::vector<HWND>& watched) {
  box_view view;
  view.found = true;
  char text[1024] = {};
  GetWindowTextA(box, text, sizeof text);
  view.title = text;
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

// Waits (bounded) for the message box of one thread, looks at it once it is
// shown, and closes it with OK. When no box comes in time, any dialog the
// thread has open is closed all the same, so that the call returns.
class box_closer {
 public:
  box_closer(DWORD thread, std::vector<HWND> watched)
      : watcher_([this, thread, watched = std::move(watched)] { watch(thread, watched); }) {}
  box_closer(const box_closer&) = delete;
  box_closer& operator=(const box_closer&) = delete;
  ~box_closer() {
    if (watcher_.joinable()) finish();
  }

  // Called once the calibration has returned.
  box_view finish() {
    stop_ = true;
    watcher_.join();
    return view_;
  }

 private:
  void watch(DWORD thread, const std::vector<HWND>& watched) {
    const auto deadline = std::chrono::steady_clock::now() + box_wait;
    while (!stop_) {
      for (const HWND box : boxes_of(thread)) {
        if (!IsWindowVisible(box)) continue;  // still being set up
        view_ = look_at(box, watched);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        for (const HWND box : boxes_of(thread)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      }
      Sleep(10);
    }
  }

  std::atomic<bool> stop_{false};
  box_view view_;
  std::thread watcher_;
};

// ---------------------------------------------------------------------------
// The DLL as a host loads it

using std_calibration = const char*(SYSTEMEPC_STD*)(const char*);
using c_calibration = const char*(SYSTEMEPC_C*)(const char*);
using message_box_function = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);

template <typename Entry>
Entry entry_point(HMODULE library, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Puts replacement in the slot where a loaded module finds one imported
// function; answers what the slot held, or null when there is no such import.
void* patch_import(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* const base = reinterpret_cast<unsigned char*>(module);
  const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* from = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       from->Name != 0; ++from) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + from->Name), dll) != 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (from->OriginalFirstThunk != 0 ? from->OriginalFirstThunk : from->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + from->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* named =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      void* const previous = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return previous;
    }
  }
  return nullptr;
}

// The library's calls of MessageBoxA, seen on their way to the real one.
struct message_box_call {
  HWND owner = nullptr;
  std::string text;
  std::string title;
  UINT type = 0;
  bool null_text = false;
  bool null_title = false;
  std::vector<bool> enabled;  // the watched windows when the box was asked for
};

message_box_function real_message_box = nullptr;
std::vector<HWND> watched_at_call;
std::vector<message_box_call> message_box_calls;

int WINAPI recording_message_box(HWND owner, LPCSTR text, LPCSTR title, UINT type) {
  message_box_call call;
  call.owner = owner;
  call.null_text = text == nullptr;
  call.null_title = title == nullptr;
  call.text = text != nullptr ? text : "";
  call.title = title != nullptr ? title : "";
  call.type = type;
  for (const HWND window : watched_at_call)
    call.enabled.push_back(IsWindowEnabled(window) != FALSE);
  message_box_calls.push_back(std::move(call));
  return real_message_box(owner, text, title, type);
}

enum class convention { std_family, c_family };

struct calibration_case {
  const char* entry;
  convention called_as;
  const char* argument;
};

void PrintTo(const calibration_case& which, std::ostream* out) {
  *out << which.entry << "("
       << (which.argument == nullptr ? "null"
                                     : std::to_string(std::strlen(which.argument)) + " bytes")
       << ")";
}

const std::string& long_argument() {
  static const std::string text = [] {
    std::string built;
    for (int i = 0; i < 20000; ++i) built += "\xE9t\xE8 ";
    return built;
  }();
  return text;
}

// Every window the host has while it asks for a calibration.
struct host_windows {
  HWND visible_a = nullptr;
  HWND visible_b = nullptr;
  HWND hidden = nullptr;
  HWND pre_disabled = nullptr;
  HWND foreground = nullptr;

  std::vector<HWND> all() const { return {visible_a, visible_b, hidden, pre_disabled, foreground}; }
};

class calibration_host : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = LoadLibraryA("systemepc.dll");
    if (library_ == nullptr) return;
    real_message_box = reinterpret_cast<message_box_function>(patch_import(
        library_, "user32.dll", "MessageBoxA", reinterpret_cast<void*>(recording_message_box)));
  }
  static void TearDownTestSuite() {
    if (library_ == nullptr) return;
    if (real_message_box != nullptr) {
      patch_import(library_, "user32.dll", "MessageBoxA",
                   reinterpret_cast<void*>(real_message_box));
    }
    FreeLibrary(library_);
    library_ = nullptr;
    real_message_box = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(library_, nullptr) << "systemepc.dll not loaded, error " << GetLastError();
    ASSERT_NE(real_message_box, nullptr) << "systemepc.dll does not import MessageBoxA";
    ASSERT_EQ(GetACP(), 1252u) << "the notice's texts are Windows-1252 bytes";
    clear_enable_log();
    message_box_calls.clear();
    watched_at_call.clear();
  }

  void TearDown() override {
    for (const HWND window : made_) DestroyWindow(window);
    pump_until([] { return true; }, 0ms);
  }

  HWND window(bool visible, int slot) {
    const HWND made = make_window(visible, slot);
    made_.push_back(made);
    return made;
  }

  // Two visible enabled windows, a hidden one and one the host disabled,
  // none in the foreground; with_foreground adds a foreground window.
  host_windows make_host_windows(bool with_foreground) {
    host_windows windows;
    windows.visible_a = window(true, 0);
    windows.visible_b = window(true, 1);
    windows.hidden = window(false, 2);
    windows.pre_disabled = window(true, 3);
    EnableWindow(windows.pre_disabled, FALSE);
    if (with_foreground) {
      windows.foreground = window(true, 4);
      SetForegroundWindow(windows.foreground);
    }
    pump_until([] { return true; }, 0ms);
    clear_enable_log();
    return windows;
  }

  static const char* call(const calibration_case& which) {
    if (which.called_as == convention::c_family) {
      const auto entry = entry_point<c_calibration>(library_, which.entry);
      return entry != nullptr ? entry(which.argument) : nullptr;
    }
    const auto entry = entry_point<std_calibration>(library_, which.entry);
    return entry != nullptr ? entry(which.argument) : nullptr;
  }

  // Calls the entry point on this thread while a second thread answers the
  // box; the box as that thread saw it.
  static box_view calibrate(const calibration_case& which, const std::vector<HWND>& watched,
                            const char** answer) {
    watched_at_call = watched;
    box_closer closer(GetCurrentThreadId(), watched);
    *answer = call(which);
    return closer.finish();
  }

  // One call of MessageBoxA with the notice's texts and the owner given,
  // and the box as the user sees it.
  static void expect_notice(const box_view& box, HWND owner) {
    ASSERT_EQ(message_box_calls.size(), 1u);
    const message_box_call& asked = message_box_calls.front();
    EXPECT_EQ(asked.owner, owner);
    EXPECT_FALSE(asked.null_text);
    EXPECT_FALSE(asked.null_title);
    EXPECT_EQ(asked.text, notice_text);
    EXPECT_EQ(asked.title, notice_title);
    EXPECT_EQ(asked.type, static_cast<UINT>(MB_OK));

    ASSERT_TRUE(box.found) << "no message box within " << box_wait.count() << " s";
    EXPECT_EQ(box.title, notice_title);
    EXPECT_EQ(box.text, notice_text);
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
  }

  static void expect_rien(const char* answer) {
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string_view(answer), "rien");
  }

  // Disabled for the call and enabled again after it, once each.
  static void expect_disabled_for_the_call(HWND window) {
    EXPECT_EQ(enable_events(window), (std::vector<bool>{false, true}));
    EXPECT_TRUE(IsWindowEnabled(window));
  }

  static HMODULE library_;
  std::vector<HWND> made_;
};

HMODULE calibration_host::library_ = nullptr;

class calibration_entry : public calibration_host,
                          public ::testing::WithParamInterface<calibration_case> {};

TEST_P(calibration_entry,
       shows_the_notice_owned_by_the_foreground_window_with_the_others_disabled) {
  const host_windows windows = make_host_windows(true);
  ASSERT_EQ(GetForegroundWindow(), windows.foreground);

  const char* answer = nullptr;
  const box_view box = calibrate(GetParam(), windows.all(), &answer);

  expect_notice(box, windows.foreground);
  // visible_a, visible_b, hidden, pre_disabled, foreground
  if (!message_box_calls.empty()) {
    EXPECT_EQ(message_box_calls.front().enabled,
              (std::vector<bool>{false, false, true, false, true}));
  }
  if (box.found) {
    // The box keeps its owner, the foreground window, from input itself.
    EXPECT_EQ(box.enabled, (std::vector<bool>{false, false, true, false, false}));
  }
  expect_disabled_for_the_call(windows.visible_a);
  expect_disabled_for_the_call(windows.visible_b);
  EXPECT_TRUE(enable_events(windows.hidden).empty());
  EXPECT_TRUE(IsWindowEnabled(windows.hidden));
  EXPECT_TRUE(enable_events(windows.pre_disabled).empty());
  EXPECT_FALSE(IsWindowEnabled(windows.pre_disabled));
  EXPECT_TRUE(IsWindowEnabled(windows.foreground));
  expect_rien(answer);
}

const calibration_case calibration_cases[] = {
    {"calibration", convention::std_family, nullptr},
    {"calibration", convention::std_family, ""},
    {"calibration", convention::std_family, long_argument().c_str()},
    {"ccalibration", convention::c_family, "\xE9talon"},
    {"ccalibration", convention::c_family, nullptr},
    {"stdcalibration", convention::std_family, "\xE9talon"},
    {"stdcalibration", convention::std_family, ""},
};

INSTANTIATE_TEST_SUITE_P(entries, calibration_entry, ::testing::ValuesIn(calibration_cases),
                         [](const ::testing::TestParamInfo<calibration_case>& info) {
                           return std::string(info.param.entry) + "_" + std::to_string(info.index);
                         });

TEST_F(calibration_host, notice_has_no_owner_when_no_window_is_in_the_foreground) {
  const HWND last = window(true, 0);
  SetForegroundWindow(last);
  DestroyWindow(last);
  made_.clear();
  pump_until([] { return GetForegroundWindow() == nullptr; }, 2s);
  if (GetForegroundWindow() != nullptr)
    GTEST_SKIP() << "a foreground window remains after the last one went";
  const HWND hidden = window(false, 1);

  const char* answer = nullptr;
  const box_view box =
      calibrate({"calibration", convention::std_family, nullptr}, {hidden}, &answer);

  expect_notice(box, nullptr);
  EXPECT_TRUE(enable_events(hidden).empty());
  expect_rien(answer);
}

// A window of this program started again as a second process, kept in the
// foreground until it is closed (or for 30 s at most).
int run_foreground_window() {
  const HWND window =
      CreateWindowExA(0, "STATIC", "premier plan", WS_POPUP | WS_BORDER | WS_VISIBLE, 600, 400, 200,
                      120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return 2;
  SetForegroundWindow(window);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) {
    pump_until([window] { return !IsWindow(window); }, 100ms);
  }
  return 0;
}

class foreground_process {
 public:
  foreground_process() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string command = std::string("\"") + path + "\" " + helper_switch;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(path, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process_) != FALSE;
  }
  foreground_process(const foreground_process&) = delete;
  foreground_process& operator=(const foreground_process&) = delete;
  ~foreground_process() {
    if (!started_) return;
    for (const HWND window : windows_of_process(process_.dwProcessId))
      PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0)
      TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  bool started() const { return started_; }

  // Whether the foreground window is this process's.
  bool in_foreground() const {
    const HWND foreground = GetForegroundWindow();
    DWORD owner = 0;
    if (foreground != nullptr) GetWindowThreadProcessId(foreground, &owner);
    return started_ && foreground != nullptr && owner == process_.dwProcessId;
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_ = {};
};

TEST_F(calibration_host, notice_has_no_owner_when_the_foreground_window_is_another_process) {
  const HWND visible_a = window(true, 0);
  const HWND visible_b = window(true, 1);
  foreground_process other;
  ASSERT_TRUE(other.started());
  pump_until([&other] { return other.in_foreground(); }, 10s);
  if (!other.in_foreground()) GTEST_SKIP() << "the other process did not get the foreground";
  clear_enable_log();

  const char* answer = nullptr;
  const box_view box =
      calibrate({"calibration", convention::std_family, "x"}, {visible_a, visible_b}, &answer);

  expect_notice(box, nullptr);
  EXPECT_EQ(box.enabled, (std::vector<bool>{false, false}));
  expect_disabled_for_the_call(visible_a);
  expect_disabled_for_the_call(visible_b);
  expect_rien(answer);
}

// ---------------------------------------------------------------------------
// The list and the notice class, from the platform library linked in

class private_memory : public ::testing::Test {
 protected:
  void SetUp() override { systemepc::memory::open_private_memory(); }
  void TearDown() override { systemepc::memory::close_private_memory(); }

  static std::vector<std::pair<std::uint32_t, void*>> entries(const disabled_window_list& list) {
    std::vector<std::pair<std::uint32_t, void*>> seen;
    list.for_each(
        [&seen](std::uint32_t thread, void* window) { seen.emplace_back(thread, window); });
    return seen;
  }
};

using disabled_windows = private_memory;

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
  using entry = std::pair<std::uint32_t, void*>;
  EXPECT_EQ(entries(list), (std::vector<entry>{{9, &window[3]}, {8, &window[1]}}));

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
  EXPECT_EQ(entries(list), (std::vector<std::pair<std::uint32_t, void*>>{{8, &window[2]}}));
  list.release_thread(8, [](void*) {});
}

TEST(disabled_windows_without_memory, nothing_is_recorded) {
  int window;
  disabled_window_list list;  // the private memory is not open here
  EXPECT_FALSE(list.push_front(7, &window));
  EXPECT_TRUE(list.empty());
}

class notice_class : public private_memory {
 protected:
  void SetUp() override {
    private_memory::SetUp();
    ASSERT_EQ(GetACP(), 1252u);
    clear_enable_log();
  }
};

TEST_F(notice_class, leaves_windows_enabled_when_no_entry_can_be_recorded) {
  systemepc::memory::close_private_memory();
  const HWND visible = make_window(true, 0);
  ASSERT_NE(visible, GetForegroundWindow());

  box_view box;
  {
    box_closer closer(GetCurrentThreadId(), {visible});
    windows_notice().show(notice_title, notice_text);
    box = closer.finish();
  }
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, notice_text);
  EXPECT_EQ(box.enabled, std::vector<bool>{true});
  EXPECT_TRUE(enable_events(visible).empty());
  EXPECT_TRUE(systemepc::platform::process_disabled_windows().empty());
  DestroyWindow(visible);
  systemepc::memory::open_private_memory();  // for TearDown
}

// A thread with one window of its own that shows the notice on request.
class notice_thread {
 public:
  notice_thread() : runner_([this] { run(); }) {
    const bool ready = pump_until([this] { return ready_.load(); }, 10s);
    EXPECT_TRUE(ready);
  }
  notice_thread(const notice_thread&) = delete;
  notice_thread& operator=(const notice_thread&) = delete;
  ~notice_thread() {
    release();
    // Bounded: any box left open is closed so that the thread can end.
    const bool ended = pump_until(
        [this] {
          for (const HWND box : boxes_of(thread_)) PostMessageA(box, WM_COMMAND, IDOK, 0);
          return done_.load();
        },
        box_wait);
    if (!ended) {
      ADD_FAILURE() << "a notice thread did not end";
      TerminateProcess(GetCurrentProcess(), 3);
    }
    runner_.join();
  }

  DWORD thread() const { return thread_; }
  HWND window() const { return window_; }
  bool done() const { return done_; }
  // Once the notice is closed, the window stays until this is called.
  void release() { released_ = true; }

  // The thread's open and shown message box, waited for (bounded).
  HWND box() const {
    HWND found = nullptr;
    pump_until(
        [&] {
          for (const HWND box : boxes_of(thread_)) {
            if (IsWindowVisible(box)) found = box;
          }
          return found != nullptr;
        },
        box_wait);
    return found;
  }

 private:
  void run() {
    thread_ = GetCurrentThreadId();
    window_ = make_window(true, 5);
    ready_ = true;
    windows_notice().show(notice_title, notice_text);
    done_ = true;
    pump_until([this] { return released_.load(); }, box_wait);
    DestroyWindow(window_);
  }

  DWORD thread_ = 0;
  HWND window_ = nullptr;
  std::atomic<bool> ready_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> released_{false};
  std::thread runner_;
};

TEST_F(notice_class, a_thread_closing_its_notice_leaves_another_threads_windows_disabled) {
  auto& list = systemepc::platform::process_disabled_windows();
  using entry = std::pair<std::uint32_t, void*>;

  notice_thread first;
  const HWND first_box = first.box();
  ASSERT_NE(first_box, nullptr);
  EXPECT_FALSE(IsWindowEnabled(first.window()));
  {
    notice_thread second;
    const HWND second_box = second.box();
    ASSERT_NE(second_box, nullptr);
    EXPECT_FALSE(IsWindowEnabled(second.window()));
    EXPECT_EQ(entries(list), (std::vector<entry>{{second.thread(), second.window()},
                                                 {first.thread(), first.window()}}));

    PostMessageA(second_box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(pump_until([&] { return second.done(); }, box_wait));
    EXPECT_TRUE(IsWindowEnabled(second.window()));
    EXPECT_FALSE(IsWindowEnabled(first.window()));
    EXPECT_EQ(entries(list), (std::vector<entry>{{first.thread(), first.window()}}));
  }
  PostMessageA(first_box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(pump_until([&] { return first.done(); }, box_wait));
  EXPECT_TRUE(IsWindowEnabled(first.window()));
  EXPECT_TRUE(list.empty());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], helper_switch) == 0) return run_foreground_window();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
