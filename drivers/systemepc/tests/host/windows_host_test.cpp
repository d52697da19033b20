// A Windows host that loads the built DLL with LoadLibraryA, as measurement
// programs do, and calls it through GetProcAddress.
#include <windows.h>
#undef interface  // objbase.h's macro for struct, not wanted here

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "argument_choice.h"
#include "driver_texts.h"
#include "driver_under_test.h"
#include "entry_points/table.h"
#include "host/driver.h"
#include "host/library.h"
#include "measured_call/measured_call.h"
#include "systemepc.h"

namespace systemepc::testing {
namespace {

// The DLL as a host loads it: found beside the test program.
class host_library : public host::library {
 public:
  host_library() : host::library(driver_path()) {}
  HMODULE module() const { return static_cast<HMODULE>(handle()); }
  void* get(const char* name) const { return symbol(name); }
};

// GetModuleHandleA finds only a DLL already in the process and takes no reference, so asking does
// not keep the library loaded.
bool library_is_loaded() { return GetModuleHandleA(driver_path().c_str()) != nullptr; }

// An HMODULE is the address of the mapped image, so the headers are read in place. The result
// points into that image and is valid only while the module stays loaded; module must not be null.
const IMAGE_DATA_DIRECTORY& directory(HMODULE module, int entry) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

TEST(windows_host, export_table_holds_the_listed_names_with_ordinals_in_byte_order) {
  host_library library;
  ASSERT_NE(library.module(), nullptr);
  const auto* base = reinterpret_cast<const BYTE*>(library.module());
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
      base + directory(library.module(), IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
  // An assertion, not an expectation: the loop below indexes entry_points::all by the DLL's own
  // count.
  ASSERT_EQ(exports->NumberOfNames, entry_points::count);
  EXPECT_EQ(exports->NumberOfFunctions, 99u);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    const std::string_view listed = entry_points::all[i].name;
    EXPECT_EQ(reinterpret_cast<const char*>(base + names[i]), listed);
    // ordinals[i] is an index into the function table, and Base turns it into the public ordinal.
    // With a Base of 1, the first name needs index 0 to get ordinal 1.
    EXPECT_EQ(exports->Base + ordinals[i], i + 1) << listed;
  }
  for (const char* absent : {"sb", "ea@4", "_ea@4", "sad@12", "eadstr", "rsadstr"}) {
    EXPECT_EQ(library.get(absent), nullptr) << absent;
  }
}

TEST(windows_host, imports_only_system_dlls) {
  host_library library;
  ASSERT_NE(library.module(), nullptr);
  const auto* base = reinterpret_cast<const BYTE*>(library.module());
  const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
      base + directory(library.module(), IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
  const std::set<std::string> system_dlls = {"kernel32.dll", "msvcrt.dll", "user32.dll",
                                             "comctl32.dll", "ole32.dll",  "winmm.dll"};
  int count = 0;
  // The import table has no count; a descriptor of zeros ends it.
  for (; import->Name != 0; ++import, ++count) {
    std::string name = reinterpret_cast<const char*>(base + import->Name);
    // DLL names ignore case, so they are lowered before the lookup. The cast keeps a negative char
    // out of tolower, where it would be undefined.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(system_dlls.count(name)) << name;
  }
  // Without this, an empty import table would pass with nothing checked.
  EXPECT_GT(count, 0);
}

TEST(windows_host, load_makes_a_private_heap_and_unload_releases_it) {
  // The system DLLs the library imports make heaps of their own while they
  // are loaded: keep them loaded, and count only the library's.
  for (const char* dll : {"comctl32.dll", "ole32.dll", "winmm.dll", "user32.dll"})
    LoadLibraryA(dll);
  // One load and free before the baseline, so that a heap made only by the first load in the
  // process is not counted.
  host_library{}.unload();
  const DWORD before = GetProcessHeaps(0, nullptr);
  host_library library;
  ASSERT_NE(library.module(), nullptr);
  EXPECT_EQ(GetProcessHeaps(0, nullptr), before + 1);
  library.unload();
  EXPECT_FALSE(library_is_loaded());
  EXPECT_EQ(GetProcessHeaps(0, nullptr), before);
}

TEST(windows_host, load_initialises_com_for_the_loading_thread) {
  // Stays E_FAIL when the load fails, so the thread's early return still fails the test.
  HRESULT again = E_FAIL;
  // COM is initialised per thread. A fresh thread starts without it, so S_FALSE can only come from
  // the load.
  std::thread loader([&] {
    host_library library;
    if (library.module() == nullptr) return;
    again = CoInitialize(nullptr);  // S_FALSE: this thread already has COM
    // S_FALSE counts as success too, and each successful CoInitialize needs its own
    // CoUninitialize.
    if (SUCCEEDED(again)) CoUninitialize();
  });
  loader.join();
  EXPECT_EQ(again, S_FALSE);
}

TEST(windows_host, unload_and_reload_start_from_zero) {
  {
    host_library library;
    ASSERT_NE(library.module(), nullptr);
    reinterpret_cast<decltype(&::sa)>(library.get("sa"))(0, 42);
    reinterpret_cast<decltype(&::sad)>(library.get("sad"))(1, 0.5);
    // Shows that the write took effect; otherwise the zeros read after the reload would prove
    // nothing.
    EXPECT_EQ(reinterpret_cast<decltype(&::rsa)>(library.get("rsa"))(0), 42);
  }
  // If the DLL were still loaded, the next load would only add a reference and find the old
  // values.
  ASSERT_FALSE(library_is_loaded());
  host_library library;
  EXPECT_EQ(reinterpret_cast<decltype(&::rsa)>(library.get("rsa"))(0), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&::rsad)>(library.get("rsad"))(0), 0.0);
  EXPECT_EQ(reinterpret_cast<decltype(&::ea)>(library.get("ea"))(3), 0);
}

// The count of a local reading, worked out independently: a FILETIME counts
// the fields as if they were universal time.
std::int32_t expected_count(const SYSTEMTIME& local) {
  FILETIME file_time;
  SystemTimeToFileTime(&local, &file_time);
  // FILETIME counts units of 100 ns from 1601; the subtraction moves the start to 1970. Ten
  // seconds into 1970 is 116444736100000000 ticks, which gives 100000000 / 10000000 = 10.
  const ULONGLONG ticks = (ULONGLONG{file_time.dwHighDateTime} << 32) | file_time.dwLowDateTime;
  return static_cast<std::int32_t>((ticks - 116444736000000000ull) / 10000000ull);
}

TEST(windows_host, wall_clock_channels_count_the_local_fields) {
  host_library library;
  auto ea = reinterpret_cast<decltype(&::ea)>(library.get("ea"));
  auto ead = reinterpret_cast<decltype(&::ead)>(library.get("ead"));
  for (int attempt = 0; attempt < 5; ++attempt) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const int count = ea(2), field = ea(0);
    const double years = ead(2);
    GetLocalTime(&after);
    // A second that changed between the two readings leaves it open which one the calls saw, so
    // the attempt is dropped.
    if (before.wSecond != after.wSecond) continue;
    EXPECT_EQ(count, expected_count(before));
    EXPECT_EQ(field, before.wSecond);
    EXPECT_EQ(years, expected_count(before) / 31557600.0);
    return;
  }
  FAIL() << "the clock ticked during every attempt";
}

// Closes the calibration notice as soon as it shows, so that a call of a
// calibration entry point returns.
class notice_closer {
 public:
  // The thread starts in the constructor and reads stop_ at once, so stop_ must stay declared
  // before watcher_.
  notice_closer()
      : watcher_([this] {
          // Gives up after 2000 waits of 10 ms, about 20 seconds.
          for (int i = 0; i < 2000 && !stop_; ++i) {
            if (HWND box = FindWindowA("#32770", driver_texts::notice_title.data())) {
              // Posted, not sent, so the watcher does not wait for the box to handle it; the
              // message acts as a press of OK.
              PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(10);
          }
        }) {}
  ~notice_closer() {
    // Set before the join, which would otherwise wait until the loop runs out.
    stop_ = true;
    watcher_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

TEST(windows_host, each_entry_point_removes_its_arguments_as_its_family_says) {
  if (!host::measured_calls_available()) GTEST_SKIP() << "one calling convention on this target";
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  for (const host::bound_entry_point& b : driver.entry_points()) {
    const entry_points::entry_point& e = *b.entry;
    SCOPED_TRACE(std::string(e.name));
    ASSERT_NE(b.address, nullptr);
    // Channel 9 everywhere: no tray moves. 9, 9.0 or "9" as the signature types it.
    const argument_list nines = arguments_for(e, argument_choice{9, 9, 9.0, 9.0, "9", "9"});
    const int bytes = entry_points::argument_bytes(e.signature);
    std::unique_ptr<notice_closer> closer;
    // Must be watching before the call, which returns only once the notice is closed. The closer
    // ends with this iteration, so later entry points run without it.
    if (e.stem == "calibration") closer = std::make_unique<notice_closer>();
    const int delta = host::call_measured(e, b.address, nines).stack_delta;
    // stdcall: the callee removes its arguments; cdecl: the caller does.
    EXPECT_EQ(delta, e.family == entry_points::family::c ? -bytes : 0);
  }
}

}  // namespace

// Milliseconds since the system started, in 32 bits: the count wraps to 0 after about 49.7 days.
std::uint32_t os_uptime_ms() { return GetTickCount(); }

}  // namespace systemepc::testing
