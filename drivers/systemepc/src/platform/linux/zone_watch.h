// The time zone of the local clock, looked at now and then rather than at
// every reading: TZ's place in the environment is checked at every reading
// (a few loads), TZ's value and /etc/localtime only once per period of a
// monotonic clock, and the C library is told to read the zone again
// (tzset) only when one of them changed. The local fields of the current
// second are kept, so that most readings make no conversion at all.
//
// The bound: a change of the zone is seen by every reading that starts
// 10 ms or more after the change completed, whichever way it changed (TZ
// set, changed or unset by the process, seen at once when made through
// setenv, putenv or unsetenv; /etc/localtime replaced, rewritten in place,
// re-pointed as a link, removed or put back). The C library itself tells a
// rewritten file from the old one by its modification time in whole
// seconds, so a rewrite in the same second as the file's last write stays
// unseen, as it does to localtime().
//
// No thread, no descriptor kept, no heap block (where statx is refused,
// each look calls tzset(), which takes one). Readings of several threads
// share the state; the look is made under a spin lock held for one
// comparison and, on a change, one tzset().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace systemepc::platform {

// What tells one version of /etc/localtime from another.
struct zone_file_identity {
  std::uint32_t device_major = 0, device_minor = 0;
  std::uint64_t inode = 0;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
};

// The calls beneath the watch, as a seam.
struct zone_calls {
  void* context;
  // The process's environment as `environ` holds it (null when cleared).
  char** (*environment)(void* context) noexcept;
  // statx of /etc/localtime, following links: 0 with its identity, or the
  // errno of the failure (ENOENT: no file, the zone is UTC).
  int (*zone_file)(void* context, zone_file_identity* identity) noexcept;
  // tzset(): the C library reads TZ and /etc/localtime again.
  void (*reload)(void* context) noexcept;
  // CLOCK_MONOTONIC_COARSE (coarse) or CLOCK_MONOTONIC in nanoseconds;
  // false when it cannot be read.
  bool (*monotonic)(void* context, bool coarse, std::int64_t* nanoseconds) noexcept;
  // The resolution of CLOCK_MONOTONIC_COARSE in nanoseconds; 0 when unknown.
  std::int64_t (*coarse_resolution)(void* context) noexcept;
  // localtime_r() of a time in the zone last read; false when it has none.
  bool (*convert)(void* context, std::int64_t time, std::tm* fields) noexcept;
};

class zone_watch {
 public:
  explicit constexpr zone_watch(const zone_calls& calls) noexcept : calls_(&calls) {}

  // The local fields of time in the zone as it is now: tm_year to tm_sec,
  // tm_wday, tm_yday and tm_isdst; false when the time has none.
  bool local_fields(std::int64_t time, std::tm* fields) noexcept;

  // The longest time between two looks at the zone, in nanoseconds, with
  // the clock's resolution r: 10 ms less 2r, so that however the coarse
  // clock's ticks fall, a reading 10 ms after a change comes a period
  // after any look made before the change. The coarse clock serves while
  // that leaves 2 ms; past it (r above 4 ms) the fine one does, for 8 ms.
  static constexpr std::int64_t longest_period = 8'000'000;
  static constexpr std::int64_t shortest_coarse_period = 2'000'000;
  static constexpr std::int64_t period_for(std::int64_t coarse_resolution) noexcept {
    const std::int64_t coarse = 10'000'000 - 2 * coarse_resolution;
    if (coarse_resolution <= 0 || coarse < shortest_coarse_period) return longest_period;
    return coarse < longest_period ? coarse : longest_period;
  }

 private:
  // TZ as the environment has it, and where.
  struct tz_place {
    char** environment = nullptr;
    bool set = false;
    std::size_t slot = 0;             // TZ's entry, or the count of entries when unset
    const char* neighbour = nullptr;  // environment[slot] when set, else the last entry
  };
  // What the last look saw; only under the lock.
  struct zone {
    bool valid = false;  // false: cannot be told apart from another zone
    bool tz_set = false;
    std::size_t tz_length = 0;
    char tz[256] = {};
    int file_error = 0;
    zone_file_identity file;

    bool same_as(const zone& other) const noexcept;
  };

  static tz_place find_tz(char** environment) noexcept;
  static bool still_at(const tz_place& place, char** environment) noexcept;
  zone read_zone(const tz_place& place) const noexcept;
  // Whether the last look still holds; its generation if so.
  bool fresh(std::uint32_t* generation) const noexcept;
  // Looks at the zone, tells the C library when it changed; the generation.
  std::uint32_t look() noexcept;
  bool cached(std::int64_t time, std::uint32_t generation, std::tm* fields) const noexcept;
  void keep(std::int64_t time, std::uint32_t generation, const std::tm& fields) noexcept;

  const zone_calls* calls_;

  std::atomic_flag busy_;  // clear; held by a look
  zone seen_;
  bool chosen_ = false;  // the clock and period, chosen at the first look
  bool coarse_ = true;
  std::int64_t period_ = longest_period;

  // What readings check, written by a look; odd while being written.
  std::atomic<std::uint32_t> version_{0};
  std::atomic<bool> looked_{false};
  std::atomic<bool> use_coarse_{true};
  std::atomic<std::int64_t> next_look_{0};
  std::atomic<char**> environment_{nullptr};
  std::atomic<bool> tz_set_{false};
  std::atomic<std::size_t> slot_{0};
  std::atomic<const char*> neighbour_{nullptr};
  std::atomic<std::uint32_t> generation_{0};  // counts the changes told

  // The fields of one second, for one generation; odd while being written.
  std::atomic_flag keeping_;
  std::atomic<std::uint32_t> cache_version_{0};
  std::atomic<bool> cache_valid_{false};
  std::atomic<std::int64_t> cache_time_{0};
  std::atomic<std::uint32_t> cache_generation_{0};
  std::atomic<int> cache_fields_[9] = {};
};

static_assert(std::atomic<std::int64_t>::is_always_lock_free &&
                  std::atomic<char**>::is_always_lock_free,
              "the watch's state must need no lock of the C++ runtime");

// The system's calls.
extern const zone_calls system_zone_calls;

}  // namespace systemepc::platform
