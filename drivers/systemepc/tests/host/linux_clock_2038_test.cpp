// The wall-clock channels of the loaded library at instants that 32-bit
// time_t cannot hold. This program answers the C library's wall-clock calls
// itself: its definitions of time, __time64, clock_gettime and
// __clock_gettime64 are exported, so the library's references bind to them
// before the C library's, as an LD_PRELOAD library's would. They answer a
// fixed instant set by each case; every other clock is the C library's.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "driver_under_test.h"
#include "host/library.h"
#include "scoped_environment.h"

namespace {

std::int64_t fake_now = 0;

// The C library's own, for the clocks other than the wall clock.
template <typename F>
F* next_definition(const char* name) {
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

// struct __timespec64 of 32-bit targets; the same as timespec on 64-bit ones.
struct timespec64 {
  std::int64_t tv_sec;
  std::int32_t tv_nsec;
  std::int32_t padding;
};

}  // namespace

// Exported whatever the build's default visibility.
#define SYSTEMEPC_INTERPOSED extern "C" __attribute__((visibility("default")))

SYSTEMEPC_INTERPOSED std::time_t time(std::time_t* result) noexcept {
  const auto now = static_cast<std::time_t>(fake_now);
  if (result != nullptr) *result = now;
  return now;
}

SYSTEMEPC_INTERPOSED std::int64_t __time64(std::int64_t* result) noexcept {
  if (result != nullptr) *result = fake_now;
  return fake_now;
}

SYSTEMEPC_INTERPOSED int clock_gettime(clockid_t clock, timespec* now) noexcept {
  if (clock == CLOCK_REALTIME) {
    now->tv_sec = static_cast<std::time_t>(fake_now);
    now->tv_nsec = 0;
    return 0;
  }
  static auto* const real = next_definition<int(clockid_t, timespec*)>("clock_gettime");
  return real(clock, now);
}

SYSTEMEPC_INTERPOSED int __clock_gettime64(clockid_t clock, timespec64* now) noexcept {
  if (clock == CLOCK_REALTIME) {
    *now = {fake_now, 0, 0};
    return 0;
  }
  static auto* const real = next_definition<int(clockid_t, timespec64*)>("__clock_gettime64");
  if (real == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return real(clock, now);
}

#undef SYSTEMEPC_INTERPOSED

namespace systemepc::testing {
namespace {

class loaded : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.loaded()) << library_.error();
    ea_ = library_.get<int(int)>("ea");
    ead_ = library_.get<double(int)>("ead");
  }

  host::library library_{driver_path()};
  int (*ea_)(int) = nullptr;
  double (*ead_)(int) = nullptr;

 private:
  // TZ as it was, put back after the test sets it.
  scoped_environment saved_tz_{{"TZ"}};
};

struct instant_case {
  const char* what;
  const char* tz;
  std::int64_t instant;  // seconds since 1970-01-01 00:00:00 UTC
  std::int32_t count;    // channel 2: the local fields counted as UTC, kept to 32 bits
  std::int32_t field;    // channel 0
};

// The count wraps as a 32-bit counter and keeps stepping; the seconds field
// reads 0 while the count is negative.
TEST_F(loaded, the_wall_clock_channels_keep_counting_past_2038) {
  const instant_case cases[] = {
      {"2038-01-19 03:14:07 UTC", "UTC0", 2147483647, 2147483647, 7},
      {"2038-01-19 03:14:08 UTC", "UTC0", 2147483648, -2147483647 - 1, 0},
      {"a second later", "UTC0", 2147483649, -2147483647, 0},
      {"a year and 30 s later", "UTC0", 2147483648 + 365 * 86400 + 30, -2115947618, 0},
      // West of UTC the local clock is still before 2^31 seconds.
      {"a minute past, in New York", "EST5", 2147483648 + 60, 2147465708, 8},
      // East of UTC the local clock passes 2^31 seconds first.
      {"an hour before, in Tokyo", "JST-9", 2147483648 - 3600, -2147454848, 0},
      {"2106-02-07 06:28:21 UTC, 2^32 + 5 s", "UTC0", 4294967301, 5, 5},
      {"1969-12-31 23:59:59 UTC", "UTC0", -1, -1, 0},
      {"1901-12-13 20:45:52 UTC, -2^31 s", "UTC0", -2147483647 - 1, -2147483647 - 1, 0},
      {"a second before, which wraps", "UTC0", -2147483649, 2147483647, 7},
  };
  for (const instant_case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("TZ", c.tz, 1);
    fake_now = c.instant;
    EXPECT_EQ(ea_(2), c.count);
    EXPECT_EQ(ead_(2), c.count / 31557600.0);
    EXPECT_EQ(ea_(0), c.field);
    EXPECT_EQ(ead_(0), static_cast<double>(c.field));
  }
}

}  // namespace
}  // namespace systemepc::testing
