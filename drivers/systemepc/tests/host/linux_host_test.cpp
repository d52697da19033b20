// A host that loads the built library with dlopen, as measurement programs
// do, and calls it through pointers found by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "driver_under_test.h"
#include "elf_file.h"
#include "entry_points/table.h"
#include "host/library.h"
#include "memory_use.h"
#include "temporary_folder.h"

namespace systemepc::testing {
namespace {

// The driver as a host loads it.
class host_library : public host::library {
 public:
  host_library() : host::library(driver_path()) {}
};

bool mapped_in_process() { return testing::mapped_in_process(driver_path()); }

TEST(linux_host, exports_exactly_the_listed_names) {
  std::set<std::string> listed;
  for (const entry_points::entry_point& e : entry_points::all) listed.emplace(e.name);
  ASSERT_EQ(listed.size(), 99u);
  EXPECT_EQ(read_elf(driver_path()).exported, listed);

  host_library library;
  ASSERT_TRUE(library.loaded()) << library.error();
  for (const std::string& name : listed)
    EXPECT_NE(library.get<void>(name.c_str()), nullptr) << name;
  for (const char* absent : {"sb", "eadstr", "sbstr", "rsadstr", "rsbstr", "nsbdstr"}) {
    EXPECT_EQ(library.get<void>(absent), nullptr) << absent;
  }
}

TEST(linux_host, unload_removes_the_library_and_reload_starts_afresh) {
  {
    host_library library;
    ASSERT_TRUE(library.loaded()) << library.error();
    library.get<int(int, int)>("sa")(0, 42);
    library.get<double(int, double)>("sad")(1, 0.5);
    EXPECT_EQ(library.get<int(int)>("ea")(3), 42);
    EXPECT_EQ(library.get<double(int)>("ead")(3), 0.5);
    EXPECT_TRUE(mapped_in_process());
    library.unload();
    EXPECT_FALSE(mapped_in_process());
  }
  host_library library;
  ASSERT_TRUE(library.loaded()) << library.error();
  EXPECT_EQ(library.get<int(int)>("ea")(3), 0);
  EXPECT_EQ(library.get<double(int)>("ead")(3), 0.0);
  EXPECT_EQ(library.get<int(int)>("rsa")(0), 0);
  EXPECT_EQ(library.get<double(int)>("rsad")(0), 0.0);
  for (int channel = 0; channel < 9; ++channel) EXPECT_EQ(library.get<int(int)>("rsb")(channel), 0);
}

// As the probe takes its argument: a path, never a name for the loader's
// search path.
TEST(linux_host, a_bare_file_name_is_looked_up_in_the_current_folder) {
  namespace fs = std::filesystem;
  const fs::path driver = driver_path();
  const fs::path before = fs::current_path();
  const temporary_folder empty("linux_host");
  ASSERT_FALSE(empty.path().empty());
  fs::current_path(empty.path());
  host::library elsewhere(driver.filename().string());
  fs::current_path(driver.parent_path());
  host::library beside(driver.filename().string());
  fs::current_path(before);
  EXPECT_FALSE(elsewhere.loaded());
  EXPECT_TRUE(beside.loaded()) << beside.error();
}

TEST(linux_host, fixed_and_undefined_inputs) {
  host_library library;
  ASSERT_TRUE(library.loaded()) << library.error();
  auto ea = library.get<int(int)>("ea");
  auto ead = library.get<double(int)>("ead");
  auto eb = library.get<int(int)>("eb");
  for (const int channel : {4, -1, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(ea(channel), 777);
    EXPECT_EQ(ead(channel), -777.0);
  }
  EXPECT_EQ(eb(0), 1);
  EXPECT_EQ(eb(1), 0);
  EXPECT_EQ(eb(-1), 0);
}

// The count of a local reading of the wall clock, worked out independently:
// timegm counts broken-down fields as universal time.
std::int32_t expected_count(const std::tm& local) {
  std::tm fields = local;
  return static_cast<std::int32_t>(timegm(&fields));
}

class wall_clock_zones : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("TZ");
    had_tz_ = previous != nullptr;
    if (had_tz_) previous_tz_ = previous;
    setenv("TZ", GetParam(), 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", previous_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_tz_ = false;
  std::string previous_tz_;
};

TEST_P(wall_clock_zones, channel_two_counts_the_local_fields) {
  host_library library;
  ASSERT_TRUE(library.loaded()) << library.error();
  auto ea = library.get<int(int)>("ea");
  auto ead = library.get<double(int)>("ead");
  // Read our own clock before and after; retry if a second ticked between.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const int count = ea(2);
    const int field = ea(0);
    const double years = ead(2);
    if (std::time(nullptr) != before) continue;
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(count, expected_count(local));
    EXPECT_EQ(field, local.tm_sec);
    EXPECT_EQ(years, expected_count(local) / 31557600.0);
    // The zone's offset is in the count: it is the local reading, not UTC.
    EXPECT_EQ(static_cast<long>(count) - static_cast<long>(before), local.tm_gmtoff);
    return;
  }
  FAIL() << "the clock ticked during every attempt";
}

INSTANTIATE_TEST_SUITE_P(zones, wall_clock_zones,
                         ::testing::Values("UTC0",                          // universal time
                                           "CET-1CEST,M3.5.0,M10.5.0/3",    // Europe, one hour
                                           "IST-5:30",                      // half an hour
                                           "NPT-5:45",                      // 45 minutes
                                           "NST3:30NDT,M3.2.0,M11.1.0",     // west, half an hour
                                           "AEST-10AEDT,M10.1.0,M4.1.0/3",  // southern summer
                                           "CHAST-12:45CHADT,M9.5.0/2:45,M4.1.0/3:45"));

}  // namespace

std::uint32_t os_uptime_ms() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace systemepc::testing
