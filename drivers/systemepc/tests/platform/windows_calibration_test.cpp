// The calibration notice on Windows through the DLL, as a host loads it. A
// host thread with windows of its own calls the three calibration entry
// points; a second thread finds the message box by its title, notes what it
// sees while the box is open and closes it with OK; the DLL's import of
// MessageBoxA is redirected through a recorder, which notes the arguments
// and the windows' state at the moment of the call.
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
#include <utility>
#include <vector>

#include "driver_texts.h"
#include "systemepc.h"
#include "win32_windows.h"

namespace {

using namespace std::chrono_literals;
using namespace systemepc::testing;

constexpr std::string_view notice_title = systemepc::testing::driver_texts::notice_title;
constexpr std::string_view notice_text = systemepc::testing::driver_texts::notice_text;
constexpr char helper_switch[] = "--foreground-window";

using std_calibration = const char*(SYSTEMEPC_STD*)(const char*);
using c_calibration = const char*(SYSTEMEPC_C*)(const char*);
using message_box_function = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);

template <typename Entry>
Entry entry_point(HMODULE library, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The slot where a loaded module finds one function it imports from a DLL,
// or null when it imports no such function by name.
IMAGE_THUNK_DATA* import_slot(HMODULE module, const char* dll, const char* function) {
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
      if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) return slots;
    }
  }
  return nullptr;
}

// Puts replacement in that slot; answers what the slot held, or null when
// there is no such import.
void* patch_import(HMODULE module, const char* dll, const char* function, void* replacement) {
  IMAGE_THUNK_DATA* const slot = import_slot(module, dll, function);
  if (slot == nullptr) return nullptr;
  DWORD protection = 0;
  VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
  void* const previous = reinterpret_cast<void*>(slot->u1.Function);
  slot->u1.Function = reinterpret_cast<decltype(slot->u1.Function)>(replacement);
  VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
  return previous;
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
std::mutex message_box_lock;  // notices of two threads may be asked for at once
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
  {
    const std::lock_guard hold(message_box_lock);
    for (const HWND window : watched_at_call)
      call.enabled.push_back(IsWindowEnabled(window) != FALSE);
    message_box_calls.push_back(std::move(call));
  }
  return real_message_box(owner, text, title, type);
}

std::size_t message_box_call_count() {
  const std::lock_guard hold(message_box_lock);
  return message_box_calls.size();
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
    pump_waiting();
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
    pump_waiting();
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
    box_closer closer(notice_title, GetCurrentThreadId(), watched);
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

    ASSERT_TRUE(box.found) << "no message box titled \"" << notice_title << "\" within "
                           << box_wait.count() << " s";
    EXPECT_EQ(box.title, notice_title);
    EXPECT_EQ(box.text, notice_text);
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
  }

  static void expect_rien(const char* answer) { EXPECT_STREQ(answer, "rien"); }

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

  expect_disabled_for_the_call(windows.visible_a);
  expect_disabled_for_the_call(windows.visible_b);
  EXPECT_TRUE(enable_events(windows.hidden).empty());
  EXPECT_TRUE(IsWindowEnabled(windows.hidden));
  EXPECT_TRUE(enable_events(windows.pre_disabled).empty());
  EXPECT_FALSE(IsWindowEnabled(windows.pre_disabled));
  EXPECT_TRUE(IsWindowEnabled(windows.foreground));
  expect_rien(answer);

  ASSERT_NO_FATAL_FAILURE(expect_notice(box, windows.foreground));
  // visible_a, visible_b, hidden, pre_disabled, foreground
  EXPECT_EQ(message_box_calls.front().enabled,
            (std::vector<bool>{false, false, true, false, true}));
  // The box keeps its owner, the foreground window, from input itself.
  EXPECT_EQ(box.enabled, (std::vector<bool>{false, false, true, false, false}));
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

// The driver's own load steps, for its notice: the common controls and COM
// (a driver made by scripts/new-driver imports neither).
TEST_F(calibration_host, imports_the_common_controls_and_com_for_its_load_steps) {
  EXPECT_NE(import_slot(library_, "comctl32.dll", "InitCommonControls"), nullptr);
  EXPECT_NE(import_slot(library_, "ole32.dll", "CoInitialize"), nullptr);
}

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

  EXPECT_TRUE(enable_events(hidden).empty());
  expect_rien(answer);
  ASSERT_NO_FATAL_FAILURE(expect_notice(box, nullptr));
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

  expect_disabled_for_the_call(visible_a);
  expect_disabled_for_the_call(visible_b);
  expect_rien(answer);
  ASSERT_NO_FATAL_FAILURE(expect_notice(box, nullptr));
  EXPECT_EQ(box.enabled, (std::vector<bool>{false, false}));
}

// A thread of the host that owns the foreground window and then pumps no
// message, as a UI thread waiting for a worker does, until released (or
// 15 s have passed, so that a notice waiting on it would end at last).
class busy_foreground_thread {
 public:
  busy_foreground_thread() : runner_([this] { run(); }) {
    pump_until([this] { return ready_.load(); }, 10s);
  }
  busy_foreground_thread(const busy_foreground_thread&) = delete;
  busy_foreground_thread& operator=(const busy_foreground_thread&) = delete;
  ~busy_foreground_thread() {
    SetEvent(release_);
    runner_.join();
    CloseHandle(release_);
  }

  HWND window() const { return window_; }
  bool pumped() const { return pumped_; }

 private:
  void run() {
    window_ = make_window(true, 4);
    SetForegroundWindow(window_);
    pump_until([this] { return GetForegroundWindow() == window_; }, 5s);
    ready_ = true;
    WaitForSingleObject(release_, 15000);  // busy
    pumped_ = true;
    pump_until([this] { return WaitForSingleObject(release_, 0) == WAIT_OBJECT_0; }, box_wait);
    DestroyWindow(window_);
  }

  HANDLE release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND window_ = nullptr;
  std::atomic<bool> ready_{false};
  std::atomic<bool> pumped_{false};
  std::thread runner_;
};

// A worker thread's notice: the foreground window is another thread's of
// the process, which pumps no message. The box is shown at once, owned by
// none, the worker's own windows disabled for it.
TEST_F(calibration_host, a_worker_threads_notice_does_not_wait_for_the_foreground_windows_thread) {
  const HWND worker_window = window(true, 0);
  busy_foreground_thread ui;
  if (GetForegroundWindow() != ui.window())
    GTEST_SKIP() << "the other thread's window did not get the foreground";
  clear_enable_log();

  const char* answer = nullptr;
  const box_view box =
      calibrate({"calibration", convention::std_family, "x"}, {worker_window}, &answer);

  EXPECT_FALSE(ui.pumped()) << "the box came only once the foreground window's thread pumped";
  expect_disabled_for_the_call(worker_window);
  EXPECT_TRUE(enable_events(ui.window()).empty());
  expect_rien(answer);
  ASSERT_NO_FATAL_FAILURE(expect_notice(box, nullptr));
}

TEST_F(calibration_host, a_thread_closing_its_notice_leaves_another_threads_windows_disabled) {
  const char* first_answer = nullptr;
  const char* second_answer = nullptr;
  notice_thread first(
      [&] {
        first_answer = call({"calibration", convention::std_family, "1"});
      },
      4);
  ASSERT_TRUE(first.started());
  HWND first_box = nullptr;
  ASSERT_NO_FATAL_FAILURE(first.wait_for_box(notice_title, &first_box));
  EXPECT_FALSE(IsWindowEnabled(first.window()));
  {
    notice_thread second(
        [&] {
          second_answer = call({"stdcalibration", convention::std_family, "2"});
        },
        5);
    ASSERT_TRUE(second.started());
    HWND second_box = nullptr;
    ASSERT_NO_FATAL_FAILURE(second.wait_for_box(notice_title, &second_box));
    EXPECT_FALSE(IsWindowEnabled(second.window()));

    press_ok(second_box);
    ASSERT_NO_FATAL_FAILURE(second.wait_until_done());
    EXPECT_TRUE(IsWindowEnabled(second.window()));
    EXPECT_EQ(enable_events(second.window()), (std::vector<bool>{false, true}));
    EXPECT_FALSE(IsWindowEnabled(first.window()));
    expect_rien(second_answer);
  }
  press_ok(first_box);
  ASSERT_NO_FATAL_FAILURE(first.wait_until_done());
  EXPECT_TRUE(IsWindowEnabled(first.window()));
  EXPECT_EQ(enable_events(first.window()), (std::vector<bool>{false, true}));
  expect_rien(first_answer);
  EXPECT_EQ(message_box_call_count(), 2u);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], helper_switch) == 0) return run_foreground_window();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
