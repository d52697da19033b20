// A host that loads and frees systemepc.dll thousands of times, calling it
// in between, as hosts do that open the driver for each measurement. Each
// load and free must give back everything the load took: a DLL that keeps
// one thread-local-storage slot per load makes the host fail at its
// thousand-and-somethingth load, one that keeps memory makes it grow.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver_under_test.h"
#include "driver_texts.h"
#include "host/library.h"
#include "systemepc.h"

namespace {

using systemepc::testing::driver_path;
namespace texts = systemepc::testing::driver_texts;
constexpr int cycles = 10000;
// Loads before the first measurement: the loader and the system DLLs fill
// their caches during the first ones.
constexpr int warm_up_cycles = 200;
// Slots are counted this often: a DLL that keeps one per load is caught long
// before the process runs out of them (about 1,080 loads).
constexpr int slot_check_interval = 250;
// Private memory may move by a few pages of heap bookkeeping; a leak of
// 16 bytes a load would add 160 KiB over the run.
constexpr std::int64_t private_bytes_slack = 64 * 1024;

// The free TLS slots of this process: all taken, counted, given back.
int free_tls_slots() {
  std::vector<DWORD> taken;
  taken.reserve(1100);
  for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc())
    taken.push_back(slot);
  for (const DWORD slot : taken) TlsFree(slot);
  return static_cast<int>(taken.size());
}

// The memory committed to this process alone. Windows reports it twice, as
// PrivateUsage and as PagefileUsage; Wine leaves PrivateUsage at zero and
// counts the private pages in use in PagefileUsage.
std::int64_t private_bytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(),
                          reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return static_cast<std::int64_t>(counters.PrivateUsage != 0 ? counters.PrivateUsage
                                                              : counters.PagefileUsage);
}

// The system DLLs the library imports stay loaded for the whole run. Freed
// with the library, they would be loaded again every time: twenty times
// slower under Wine, and leaving memory of their own behind.
void keep_imported_system_dlls_loaded() {
  for (const char* dll : {"comctl32.dll", "ole32.dll", "winmm.dll", "user32.dll"})
    LoadLibraryA(dll);
}

std::string_view text(const char* result) { return result != nullptr ? result : "(null)"; }

// One host session: load, a few calls of each family (unprefixed, c, std)
// and form (integer, real, text), free. Every load starts from zero.
void load_call_free(int load) {
  systemepc::host::library library(driver_path());
  ASSERT_TRUE(library.loaded()) << "load " << load << " failed: " << library.error();
  const auto ea = library.get<decltype(::ea)>("ea");
  const auto csad = library.get<decltype(::csad)>("csad");
  const auto stdsadstr = library.get<decltype(::stdsadstr)>("stdsadstr");
  const auto cead = library.get<decltype(::cead)>("cead");
  const auto stdneadstr = library.get<decltype(::stdneadstr)>("stdneadstr");
  const auto ctitre = library.get<decltype(::ctitre)>("ctitre");
  const bool found = ea != nullptr && csad != nullptr && stdsadstr != nullptr && cead != nullptr &&
                     stdneadstr != nullptr && ctitre != nullptr;
  if (found) {
    // The outputs of a fresh load read 0: no state survives a free.
    EXPECT_EQ(cead(3), 0.0) << "load " << load;
    EXPECT_EQ(ea(3), 0) << "load " << load;
    EXPECT_EQ(csad(1, 0.25), 0.25) << "load " << load;
    EXPECT_EQ(text(stdsadstr("1", "0.5")), "0.5000000000") << "load " << load;
    EXPECT_EQ(cead(3), 0.5) << "load " << load;
    EXPECT_EQ(text(stdneadstr("2")), texts::nead_names[2]) << "load " << load;
    EXPECT_EQ(text(ctitre()), texts::c_title) << "load " << load;
  }
  library.unload();
  ASSERT_TRUE(found) << "an entry point is missing";
  ASSERT_FALSE(::testing::Test::HasNonfatalFailure()) << "wrong answers after load " << load;
}

TEST(windows_reload, ten_thousand_loads_keep_no_tls_slot_and_no_private_memory) {
  keep_imported_system_dlls_loaded();
  for (int load = 0; load < warm_up_cycles; ++load) ASSERT_NO_FATAL_FAILURE(load_call_free(load));
  ASSERT_EQ(GetModuleHandleA(driver_path().c_str()), nullptr)
      << "the library stays loaded after its free";

  const int slots_before = free_tls_slots();
  const std::int64_t private_before = private_bytes();
  const auto start = std::chrono::steady_clock::now();
  for (int load = 1; load <= cycles; ++load) {
    ASSERT_NO_FATAL_FAILURE(load_call_free(load));
    if (load % slot_check_interval == 0) {
      ASSERT_EQ(free_tls_slots(), slots_before) << "free TLS slots after " << load << " loads";
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const std::int64_t private_after = private_bytes();
  RecordProperty("seconds", std::to_string(took.count()));
  RecordProperty("private_bytes_growth", std::to_string(private_after - private_before));

  EXPECT_LE(private_after - private_before, private_bytes_slack)
      << "private bytes went from " << private_before << " to " << private_after << " over "
      << cycles << " loads";
}

}  // namespace
