// The Linux clocks: the readings made of the C library's answers, against a
// fake of its calls; then the C library's own calls, times past 2038 among
// them, and a change of time zone while the library runs: of TZ, and of
// /etc/localtime with TZ unset, in a private mount namespace.
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/linux/clock.h"
#include "scoped_environment.h"

namespace systemepc::platform {

// For the checks and their messages; found by argument-dependent lookup.
bool operator==(const local_time& a, const local_time& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}
void PrintTo(const local_time& t, std::ostream* os) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  *os << text;
}

namespace {

// The library's own instance is built at compile time; so must this one be.
[[maybe_unused]] constinit linux_clock constant_clock;
static_assert(std::is_trivially_destructible_v<linux_clock>);

// --- The readings, on a fake C library -----------------------------------

// A C library whose clocks answer what they are told; the time each local
// conversion was asked for is kept.
struct fake_library {
  bool boot_readable = true;
  std::int64_t boot_seconds = 0;
  std::int64_t boot_nanoseconds = 0;
  std::int64_t now = 0;
  std::optional<std::tm> fields;  // none: the conversion fails
  std::vector<std::int64_t> converted;

  const clock_calls calls{
      this,
      [](void* context, std::int64_t* seconds, std::int64_t* nanoseconds) noexcept {
        const fake_library& fake = *static_cast<fake_library*>(context);
        *seconds = fake.boot_seconds;
        *nanoseconds = fake.boot_nanoseconds;
        return fake.boot_readable;
      },
      [](void* context) noexcept { return static_cast<fake_library*>(context)->now; },
      [](void* context, std::int64_t time, std::tm* fields) noexcept {
        fake_library& fake = *static_cast<fake_library*>(context);
        fake.converted.push_back(time);
        if (fake.fields) *fields = *fake.fields;
        return fake.fields.has_value();
      }};
};

std::tm tm_of(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return fields;
}

TEST(linux_clock, uptime_is_the_boot_clock_in_milliseconds_kept_to_32_bits) {
  struct row {
    std::int64_t seconds, nanoseconds;
    std::uint32_t ms;
  };
  const row rows[] = {
      {0, 0, 0},
      {1, 999999999, 1999},
      {4294967, 295999999, 4294967295u},  // the last millisecond before the wrap
      {4294967, 296000000, 0},            // 2^32 ms, after 49.7 days
      {8589934, 593000000, 1},
  };
  fake_library fake;
  const linux_clock clock(fake.calls);
  for (const row& r : rows) {
    SCOPED_TRACE(r.seconds);
    fake.boot_seconds = r.seconds;
    fake.boot_nanoseconds = r.nanoseconds;
    EXPECT_EQ(clock.uptime_ms(), r.ms);
  }
  fake.boot_readable = false;
  EXPECT_EQ(clock.uptime_ms(), 0u);
}

// Each reading converts the current time, all 64 bits of it, afresh.
TEST(linux_clock, local_time_is_the_conversion_of_the_current_time) {
  fake_library fake;
  const linux_clock clock(fake.calls);
  const std::int64_t instants[] = {0, 2147483647, 2147483648, 4294967301, -2147483649};
  for (const std::int64_t instant : instants) {
    fake.now = instant;
    fake.fields = tm_of(2038, 1, 19, 3, 14, 8);
    EXPECT_EQ(clock.local_now(), (local_time{2038, 1, 19, 3, 14, 8}));
  }
  EXPECT_EQ(fake.converted, std::vector<std::int64_t>(std::begin(instants), std::end(instants)));

  fake.fields = tm_of(1901, 12, 13, 20, 45, 52);
  EXPECT_EQ(clock.local_now(), (local_time{1901, 12, 13, 20, 45, 52}));
  fake.fields.reset();
  EXPECT_EQ(clock.local_now(), (local_time{1970, 1, 1, 0, 0, 0}));
}

TEST(linux_clock, the_service_calls_its_clock) {
  fake_library fake;
  linux_clock clock(fake.calls);
  const platform::clock service = clock_service(clock);
  fake.boot_seconds = 3;
  fake.fields = tm_of(2024, 7, 1, 12, 34, 56);
  EXPECT_EQ(service.uptime_ms(service.context), 3000u);
  EXPECT_EQ(service.local_now(service.context), (local_time{2024, 7, 1, 12, 34, 56}));
}

// --- The C library's calls -----------------------------------------------

const clock_calls& system_calls = system_clock_calls;

std::optional<local_time> system_local(std::int64_t time) {
  std::tm fields{};
  if (!system_calls.local_fields(system_calls.context, time, &fields)) return std::nullopt;
  return local_time{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                    fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

// Sets TZ for one test and puts it back, without calling tzset(): the
// library must see each change itself. The C library reads the zone again
// once TZ is back.
class time_zone : public ::testing::Test {
 protected:
  void SetUp() override { saved_.emplace(std::vector<std::string>{"TZ"}); }
  void TearDown() override {
    saved_.reset();
    tzset();
  }
  static void set(const char* tz) { setenv("TZ", tz, 1); }

 private:
  std::optional<testing::scoped_environment> saved_;
};

TEST(linux_system_clock, boot_time_lies_between_two_readings_of_the_boot_clock) {
  auto ns_of = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  timespec before{};
  timespec after{};
  std::int64_t seconds = -1;
  std::int64_t nanoseconds = -1;
  ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &before), 0);
  ASSERT_TRUE(system_calls.boot_time(system_calls.context, &seconds, &nanoseconds));
  ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &after), 0);
  EXPECT_GE(nanoseconds, 0);
  EXPECT_LT(nanoseconds, 1000000000);
  const std::int64_t read = seconds * 1000000000 + nanoseconds;
  EXPECT_LE(ns_of(before), read);
  EXPECT_LE(read, ns_of(after));
}

TEST(linux_system_clock, now_is_the_time_of_the_c_library) {
  const std::time_t before = std::time(nullptr);
  const std::int64_t now = system_calls.now(system_calls.context);
  const std::time_t after = std::time(nullptr);
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// The instants that 32-bit time_t cannot hold: on 32-bit targets they take
// the C library's 64-bit functions, which glibc has had since 2.34.
TEST_F(time_zone, converts_times_past_2038_and_before_1901) {
  if (sizeof(std::time_t) < 8 && dlsym(RTLD_DEFAULT, "__localtime64_r") == nullptr) {
    GTEST_SKIP() << "this C library has no 64-bit local time";
  }
  set("UTC0");
  EXPECT_EQ(system_local(2147483647), (local_time{2038, 1, 19, 3, 14, 7}));
  EXPECT_EQ(system_local(2147483648), (local_time{2038, 1, 19, 3, 14, 8}));
  EXPECT_EQ(system_local(4294967301), (local_time{2106, 2, 7, 6, 28, 21}));
  EXPECT_EQ(system_local(-2147483648), (local_time{1901, 12, 13, 20, 45, 52}));
  EXPECT_EQ(system_local(-2147483649), (local_time{1901, 12, 13, 20, 45, 51}));
  set("JST-9");
  EXPECT_EQ(system_local(2147483648 - 3600), (local_time{2038, 1, 19, 11, 14, 8}));
}

TEST_F(time_zone, a_change_of_tz_is_seen_at_the_next_reading) {
  set("UTC0");
  EXPECT_EQ(system_local(0), (local_time{1970, 1, 1, 0, 0, 0}));
  set("JST-9");
  EXPECT_EQ(system_local(0), (local_time{1970, 1, 1, 9, 0, 0}));
  set("EST5");
  EXPECT_EQ(system_local(0), (local_time{1969, 12, 31, 19, 0, 0}));
}

// A zone file of one fixed offset (TZif version 1, no transitions).
std::string zone_file(std::int32_t offset, const char* name) {
  std::string file = "TZif";
  file.append(16, '\0');  // version 1, reserved
  const std::uint32_t counts[6] = {0, 0, 0,
                                   0, 1, static_cast<std::uint32_t>(std::strlen(name) + 1)};
  auto big_endian = [&file](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) file += static_cast<char>(value >> shift);
  };
  for (const std::uint32_t count : counts) big_endian(count);
  big_endian(static_cast<std::uint32_t>(offset));
  file += '\0';  // not daylight saving time
  file += '\0';  // its name at 0
  file.append(name, std::strlen(name) + 1);
  return file;
}

bool write_file(const char* path, const std::string& bytes) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && written;
}

// In a forked child: a mount namespace of its own (in a user namespace of its
// own where that is allowed, else as root), with an empty /etc of its own.
// Answers 0, or the errno of the step that failed, with what it was.
int private_etc(std::string& step) {
  const std::string uid = std::to_string(getuid());
  const std::string gid = std::to_string(getgid());
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
    step = "writing the user namespace's maps";
    write_file("/proc/self/setgroups", "deny");
    if (!write_file("/proc/self/uid_map", "0 " + uid + " 1") ||
        !write_file("/proc/self/gid_map", "0 " + gid + " 1")) {
      return errno != 0 ? errno : EPERM;
    }
  } else {
    step = "unshare(CLONE_NEWUSER | CLONE_NEWNS), then unshare(CLONE_NEWNS)";
    if (unshare(CLONE_NEWNS) != 0) return errno;
  }
  // Nothing mounted here may reach the system's own mounts.
  step = "making every mount private";
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
  step = "mounting a tmpfs on /etc";
  if (mount("tmpfs", "/etc", "tmpfs", 0, "size=64k,mode=0755") != 0) return errno;
  return 0;
}

// Sets a file's modification time, following links, to whole seconds
// since 1970 and nanoseconds.
bool set_modified(const char* path, std::int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{static_cast<std::time_t>(seconds), nanoseconds},
                             {static_cast<std::time_t>(seconds), nanoseconds}};
  return utimensat(AT_FDCWD, path, times, 0) == 0;
}

bool write_in_place(const char* path, const std::string& bytes) {
  const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && written;
}

// A zone file written beside its place, made old (as an installed one is,
// so that a rewrite in place lands in another second), then renamed onto it.
bool replace(const char* path, std::int32_t offset) {
  const std::string fresh = std::string(path) + ".new";
  return write_file(fresh.c_str(), zone_file(offset, "ZZZ")) &&
         set_modified(fresh.c_str(), std::time(nullptr) - 100, 0) &&
         rename(fresh.c_str(), path) == 0;
}

bool point_at(const char* target) {
  return symlink(target, "/etc/localtime.link") == 0 &&
         rename("/etc/localtime.link", "/etc/localtime") == 0;
}

// The ways the zone changes while a host runs, in the order a child makes
// them, each with the hour of 1970-01-01 00:00 UTC that a reading 10 ms
// after it must give.
struct zone_change {
  const char* way;
  bool (*make)();
  int hour;
};

const zone_change zone_changes[] = {
    {"/etc/localtime written (TZ unset)", [] { return replace("/etc/localtime", 0); }, 0},
    {"/etc/localtime replaced by a rename", [] { return replace("/etc/localtime", 9 * 3600); }, 9},
    {"/etc/localtime rewritten in place",
     [] { return write_in_place("/etc/localtime", zone_file(3 * 3600, "ZZZ")); }, 3},
    {"/etc/localtime rewritten in place, its time differing in whole seconds only",
     [] {
       struct stat before {};
       return stat("/etc/localtime", &before) == 0 &&
              write_in_place("/etc/localtime", zone_file(5 * 3600, "ZZZ")) &&
              set_modified("/etc/localtime", before.st_mtim.tv_sec - 50, before.st_mtim.tv_nsec);
     },
     5},
    {"/etc/localtime made a link",
     [] {
       return mkdir("/etc/zones", 0755) == 0 && replace("/etc/zones/one", 3600) &&
              replace("/etc/zones/two", 2 * 3600) && point_at("zones/one");
     },
     1},
    {"/etc/localtime re-pointed (removed, linked again)",
     [] { return unlink("/etc/localtime") == 0 && symlink("zones/two", "/etc/localtime") == 0; },
     2},
    {"/etc/localtime re-pointed by a rename", [] { return point_at("/etc/zones/one"); }, 1},
    {"/etc/localtime removed", [] { return unlink("/etc/localtime") == 0; }, 0},
    {"/etc/localtime put back", [] { return replace("/etc/localtime", 7 * 3600); }, 7},
    {"TZ set", [] { return setenv("TZ", "AAA-4", 1) == 0; }, 4},
    {"TZ changed", [] { return setenv("TZ", "AAA-6", 1) == 0; }, 6},
    {"TZ unset", [] { return unsetenv("TZ") == 0; }, 7},
};
constexpr int zone_change_count = sizeof zone_changes / sizeof zone_changes[0];

// What the child saw: the hour of each reading, or why it could not look.
struct zone_switch {
  int error = 0;              // the errno of the step that failed; 0: it looked
  bool no_namespace = false;  // the failed step was the private /etc
  int hours[zone_change_count] = {};
  char step[200] = {};
};

zone_switch change_zones_in_a_child() {
  zone_switch seen;
  int report[2];
  if (pipe(report) != 0) {
    seen.error = errno;
    std::strcpy(seen.step, "pipe");
    return seen;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    zone_switch result;
    std::string step;
    result.error = private_etc(step);
    result.no_namespace = result.error != 0;
    unsetenv("TZ");
    for (int i = 0; i < zone_change_count && result.error == 0; ++i) {
      step = zone_changes[i].way;
      errno = 0;
      if (!zone_changes[i].make()) {
        result.error = errno != 0 ? errno : EIO;
        break;
      }
      const timespec ten_ms{0, 10'000'000};
      nanosleep(&ten_ms, nullptr);
      result.hours[i] = system_local(0).value_or(local_time{}).hour;
    }
    std::strncpy(result.step, step.c_str(), sizeof result.step - 1);
    const ssize_t written = write(report[1], &result, sizeof result);
    _exit(written == sizeof result ? 0 : 1);
  }
  close(report[1]);
  if (child < 0 || read(report[0], &seen, sizeof seen) != sizeof seen) {
    seen.error = child < 0 ? errno : EIO;
    std::strcpy(seen.step, "forking the child, or reading its report");
  }
  close(report[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return seen;
}

// The host runs while the zone changes: a reading 10 ms after each change
// is in the new zone, as a new process's would be.
TEST(linux_system_clock, every_change_of_zone_is_seen_10_ms_after_it) {
  const zone_switch seen = change_zones_in_a_child();
  if (seen.no_namespace && (seen.error == EPERM || seen.error == EACCES || seen.error == EINVAL ||
                            seen.error == ENOSYS)) {
    GTEST_SKIP() << "no private /etc here (" << seen.step << ": " << std::strerror(seen.error)
                 << ")";
  }
  ASSERT_EQ(seen.error, 0) << seen.step << ": " << std::strerror(seen.error);
  for (int i = 0; i < zone_change_count; ++i) {
    EXPECT_EQ(seen.hours[i], zone_changes[i].hour) << zone_changes[i].way;
  }
}

}  // namespace
}  // namespace systemepc::platform
