// The watch on the time zone, against a fake of its calls: a C library whose
// zone is what it last loaded (tzset), a file, an environment and a
// monotonic clock the test moves. What is checked is what a host sees: the
// hour a reading gives, and how often the watch looks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/zone_watch.h"

namespace systemepc::platform {
namespace {

constexpr std::int64_t ms = 1'000'000;

struct fake_system {
  // The file and the environment the C library would read.
  int file_error = 0;
  zone_file_identity file{8, 1, 100, 1'700'000'000, 5};
  int file_hour = 1;  // the zone in the file, as the hour of time 0
  std::vector<char*> environment_entries;
  bool environment_cleared = false;
  // The C library's zone: read at each tzset.
  int loaded_hour = -1;
  int reloads = 0;
  int looks_at_file = 0;
  int conversions = 0;
  // The clock.
  std::int64_t now = 0;
  bool clock_readable = true;
  std::int64_t resolution = 4 * ms;
  std::vector<bool> clocks_read;  // coarse or not

  // The hour TZ gives: its value's number, "H3" -> 3.
  int hour_of_tz() const {
    if (environment_cleared) return -2;
    for (char* entry : environment_entries) {
      if (entry == nullptr) break;
      if (std::strncmp(entry, "TZ=H", 4) == 0) return std::atoi(entry + 4);
    }
    return -2;
  }
  bool tz_set() const { return hour_of_tz() != -2; }

  const zone_calls calls{
      this,
      [](void* context) noexcept {
        auto& fake = *static_cast<fake_system*>(context);
        return fake.environment_cleared ? nullptr : fake.environment_entries.data();
      },
      [](void* context, zone_file_identity* identity) noexcept {
        auto& fake = *static_cast<fake_system*>(context);
        ++fake.looks_at_file;
        if (fake.file_error == 0) *identity = fake.file;
        return fake.file_error;
      },
      [](void* context) noexcept {
        auto& fake = *static_cast<fake_system*>(context);
        ++fake.reloads;
        if (fake.tz_set()) {
          fake.loaded_hour = fake.hour_of_tz();
        } else {
          fake.loaded_hour = fake.file_error == 0 ? fake.file_hour : 0;
        }
      },
      [](void* context, bool coarse, std::int64_t* nanoseconds) noexcept {
        auto& fake = *static_cast<fake_system*>(context);
        fake.clocks_read.push_back(coarse);
        *nanoseconds = fake.now;
        return fake.clock_readable;
      },
      [](void* context) noexcept { return static_cast<fake_system*>(context)->resolution; },
      [](void* context, std::int64_t time, std::tm* fields) noexcept {
        auto& fake = *static_cast<fake_system*>(context);
        ++fake.conversions;
        *fields = std::tm{};
        fields->tm_hour = fake.loaded_hour;
        fields->tm_sec = static_cast<int>(time % 60);
        return true;
      }};

  fake_system() { environment_entries = {entry("HOME=/root"), entry("LANG=C"), nullptr}; }

  // Entries live as long as the fake, as the C library's own do.
  char* entry(const std::string& text) {
    kept.push_back(std::make_unique<std::string>(text));
    return kept.back()->data();
  }
  std::vector<std::unique_ptr<std::string>> kept;
};

// The hour of a reading at the fake's current time.
int hour_now(zone_watch& watch, std::int64_t time = 0) {
  std::tm fields{};
  if (!watch.local_fields(time, &fields)) return -100;
  return fields.tm_hour;
}

TEST(zone_watch, the_period_keeps_10_ms_whatever_the_coarse_clock_resolution) {
  struct row {
    std::int64_t resolution, period;
    bool coarse;
  };
  const row rows[] = {
      {1 * ms, 8 * ms, true},      {3 * ms, 4 * ms, true},   {4 * ms, 2 * ms, true},
      {4 * ms + 1, 8 * ms, false}, {10 * ms, 8 * ms, false}, {0, 8 * ms, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.resolution);
    EXPECT_EQ(zone_watch::period_for(r.resolution), r.period);
    fake_system fake;
    fake.resolution = r.resolution;
    zone_watch watch(fake.calls);
    hour_now(watch);
    fake.now = r.period - 1;
    hour_now(watch);
    EXPECT_EQ(fake.looks_at_file, 1);
    fake.now = r.period;
    hour_now(watch);
    EXPECT_EQ(fake.looks_at_file, 2);
    ASSERT_FALSE(fake.clocks_read.empty());
    for (const bool coarse : fake.clocks_read) EXPECT_EQ(coarse, r.coarse);
  }
}

// Every way the file can change, each seen by the first reading a period
// after the last look, and by none before it; the C library is told once.
TEST(zone_watch, a_change_of_the_zone_file_is_seen_a_period_after_the_last_look) {
  struct way {
    const char* name;
    void (*change)(fake_system&);
  };
  const way ways[] = {
      {"replaced (a new inode)", [](fake_system& f) { f.file.inode += 1; }},
      {"another device", [](fake_system& f) { f.file.device_minor += 1; }},
      {"another major device", [](fake_system& f) { f.file.device_major += 1; }},
      {"rewritten in place, whole seconds only",
       [](fake_system& f) { f.file.modified_seconds += 7; }},
      {"rewritten in place, within the second",
       [](fake_system& f) { f.file.modified_nanoseconds += 1; }},
      {"removed", [](fake_system& f) { f.file_error = ENOENT; }},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(w.name);
    fake_system fake;
    zone_watch watch(fake.calls);
    EXPECT_EQ(hour_now(watch), 1);
    fake.now = 1 * ms;
    w.change(fake);
    fake.file_hour = 5;
    EXPECT_EQ(hour_now(watch), 1) << "looked before its period";
    fake.now = 2 * ms;  // the period of a 4 ms coarse clock
    EXPECT_EQ(hour_now(watch), fake.file_error == 0 ? 5 : 0);
    EXPECT_EQ(fake.reloads, 2);
    fake.now = 4 * ms;
    hour_now(watch);
    EXPECT_EQ(fake.reloads, 2) << "told the C library of no change";
  }
}

TEST(zone_watch, a_zone_file_put_back_is_seen) {
  fake_system fake;
  fake.file_error = ENOENT;
  zone_watch watch(fake.calls);
  EXPECT_EQ(hour_now(watch), 0);
  fake.file_error = 0;
  fake.file_hour = 6;
  fake.now = 2 * ms;
  EXPECT_EQ(hour_now(watch), 6);
}

// Where statx is refused (an old kernel, a sandbox), nothing tells one file
// from another: every look tells the C library, which reads the file then.
TEST(zone_watch, with_statx_refused_every_look_reloads_the_zone) {
  for (const int error : {ENOSYS, EPERM, EACCES}) {
    SCOPED_TRACE(error);
    fake_system fake;
    fake.file_error = error;
    zone_watch watch(fake.calls);
    hour_now(watch);
    fake.now = 1 * ms;
    hour_now(watch);
    EXPECT_EQ(fake.reloads, 1) << "a reload at every reading";
    fake.now = 2 * ms;
    hour_now(watch);
    EXPECT_EQ(fake.reloads, 2);
  }
}

// TZ set, changed or unset through the C library's calls shows in its place
// in the environment, and is seen at the very next reading.
TEST(zone_watch, a_change_of_tz_is_seen_at_the_next_reading) {
  struct way {
    const char* name;
    void (*change)(fake_system&);
    int hour;
  };
  // From an environment "HOME LANG TZ=H3 PATH", TZ's slot is 2.
  const way ways[] = {
      {"changed in its slot", [](fake_system& f) { f.environment_entries[2] = f.entry("TZ=H4"); },
       4},
      {"unset, the later entries moved down",
       [](fake_system& f) { f.environment_entries.erase(f.environment_entries.begin() + 2); }, 1},
      {"another entry unset before it, TZ moved down",
       [](fake_system& f) { f.environment_entries.erase(f.environment_entries.begin() + 1); }, 3},
      {"the environment cleared", [](fake_system& f) { f.environment_cleared = true; }, 1},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(w.name);
    fake_system fake;
    fake.environment_entries = {fake.entry("HOME=/"), fake.entry("LANG=C"), fake.entry("TZ=H3"),
                                fake.entry("PATH=/bin"), nullptr};
    fake.environment_entries.reserve(16);
    zone_watch watch(fake.calls);
    EXPECT_EQ(hour_now(watch), 3);
    w.change(fake);
    EXPECT_EQ(hour_now(watch), w.hour);
  }
}

TEST(zone_watch, tz_set_is_seen_at_the_next_reading) {
  struct way {
    const char* name;
    void (*change)(fake_system&);
  };
  const way ways[] = {
      // setenv adds past the last entry, in the same array when it has room
      {"added in place",
       [](fake_system& f) {
         f.environment_entries.back() = f.entry("TZ=H8");
         f.environment_entries.push_back(nullptr);
       }},
      // or in a new array
      {"added in a new array",
       [](fake_system& f) {
         std::vector<char*> moved(f.environment_entries.begin(), f.environment_entries.end() - 1);
         moved.push_back(f.entry("TZ=H8"));
         moved.push_back(nullptr);
         moved.reserve(64);
         f.environment_entries.swap(moved);
       }},
      {"in a cleared environment",
       [](fake_system& f) {
         f.environment_entries = {f.entry("TZ=H8"), nullptr};
       }},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(w.name);
    fake_system fake;
    fake.environment_entries.reserve(16);
    zone_watch watch(fake.calls);
    if (std::string(w.name) == "in a cleared environment") fake.environment_cleared = true;
    EXPECT_EQ(hour_now(watch), 1);
    fake.environment_cleared = false;
    w.change(fake);
    EXPECT_EQ(hour_now(watch), 8);
  }
}

// A value written into TZ's entry itself (putenv's string changed) leaves
// no trace in the environment's pointers: the next look reads it.
TEST(zone_watch, a_tz_value_rewritten_in_place_is_seen_at_the_next_look) {
  fake_system fake;
  char tz[] = "TZ=H3";
  fake.environment_entries = {fake.entry("HOME=/"), tz, nullptr};
  zone_watch watch(fake.calls);
  EXPECT_EQ(hour_now(watch), 3);
  tz[4] = '5';
  fake.now = 2 * ms;
  EXPECT_EQ(hour_now(watch), 5);
  EXPECT_EQ(fake.looks_at_file, 0) << "with TZ set, the file plays no part";
}

// Readings of one second and one zone convert once; a new second, or a
// change of zone within the second, converts again.
TEST(zone_watch, the_fields_of_a_second_are_converted_once_per_zone) {
  fake_system fake;
  zone_watch watch(fake.calls);
  std::tm fields{};
  ASSERT_TRUE(watch.local_fields(100, &fields));
  ASSERT_TRUE(watch.local_fields(100, &fields));
  EXPECT_EQ(fake.conversions, 1);
  ASSERT_TRUE(watch.local_fields(101, &fields));
  EXPECT_EQ(fields.tm_sec, 41);
  EXPECT_EQ(fake.conversions, 2);
  fake.file.inode += 1;
  fake.file_hour = 9;
  fake.now = 2 * ms;
  ASSERT_TRUE(watch.local_fields(101, &fields));
  EXPECT_EQ(fields.tm_hour, 9);
  EXPECT_EQ(fake.conversions, 3);
}

// Without a monotonic clock nothing says when the last look grew old.
TEST(zone_watch, an_unreadable_clock_makes_every_reading_look) {
  fake_system fake;
  fake.clock_readable = false;
  zone_watch watch(fake.calls);
  hour_now(watch);
  fake.file.inode += 1;
  fake.file_hour = 4;
  EXPECT_EQ(hour_now(watch), 4);
  EXPECT_EQ(fake.looks_at_file, 2);
}

}  // namespace
}  // namespace systemepc::platform
