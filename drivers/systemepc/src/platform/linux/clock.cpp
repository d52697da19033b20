// The clocks on Linux, and the C library's calls beneath them.
#include "platform/linux/clock.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/linux/glibc_bindings.h"
#include "platform/linux/zone_watch.h"

namespace systemepc::platform {

namespace {

bool boot_time(void* /*context*/, std::int64_t* seconds, std::int64_t* nanoseconds) noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return false;
  *seconds = now.tv_sec;
  *nanoseconds = now.tv_nsec;
  return true;
}

// Where time_t has 32 bits, time() answers -1 from 2038-01-19 03:14:08 UTC
// on: glibc 2.34 added __time64 and __localtime64_r beside them. They are
// looked up once, at the first reading, so that the library still loads on
// an older C library; threads racing to it all find the same.
using time64_function = std::int64_t (*)(std::int64_t* result);
using localtime64_function = std::tm* (*)(const std::int64_t* time, std::tm* fields);

struct time64_functions {
  std::atomic<bool> looked_up{false};
  std::atomic<time64_function> time{nullptr};
  std::atomic<localtime64_function> localtime_r{nullptr};
};
// Used where time_t has 32 bits only.
[[maybe_unused]] constinit time64_functions time64;

// The 64-bit pair, or nulls where the C library lacks either of them.
[[maybe_unused]] void find_time64() noexcept {
  if (time64.looked_up.load(std::memory_order_acquire)) return;
  const auto time = reinterpret_cast<time64_function>(find_symbol(RTLD_DEFAULT, "__time64"));
  const auto local =
      reinterpret_cast<localtime64_function>(find_symbol(RTLD_DEFAULT, "__localtime64_r"));
  if (time != nullptr && local != nullptr) {
    time64.time.store(time, std::memory_order_relaxed);
    time64.localtime_r.store(local, std::memory_order_relaxed);
  }
  time64.looked_up.store(true, std::memory_order_release);
}

constexpr bool time_t_has_64_bits = sizeof(std::time_t) == 8;

std::int64_t now(void* /*context*/) noexcept {
  if constexpr (!time_t_has_64_bits) {
    find_time64();
    if (const time64_function time = time64.time.load(std::memory_order_relaxed)) {
      return time(nullptr);
    }
  }
  return std::time(nullptr);
}

bool convert(void* /*context*/, std::int64_t time, std::tm* fields) noexcept {
  if constexpr (!time_t_has_64_bits) {
    find_time64();
    if (const localtime64_function local = time64.localtime_r.load(std::memory_order_relaxed)) {
      return local(&time, fields) != nullptr;
    }
  }
  const auto narrowed = static_cast<std::time_t>(time);
  return localtime_r(&narrowed, fields) != nullptr;
}

char** environment(void* /*context*/) noexcept { return environ; }

// statx by its number: the C library's stat functions are newer than the
// oldest systems the library loads on.
int zone_file(void* /*context*/, zone_file_identity* identity) noexcept {
  struct statx file {};
  if (syscall(SYS_statx, AT_FDCWD, "/etc/localtime", 0, STATX_INO | STATX_MTIME, &file) != 0) {
    return errno != 0 ? errno : EIO;
  }
  identity->device_major = file.stx_dev_major;
  identity->device_minor = file.stx_dev_minor;
  identity->inode = file.stx_ino;
  identity->modified_seconds = file.stx_mtime.tv_sec;
  identity->modified_nanoseconds = file.stx_mtime.tv_nsec;
  return 0;
}

// With TZ unset, tzset() also copies the file's name to the heap: the watch
// calls it only when the zone changed.
void reload(void* /*context*/) noexcept { tzset(); }

bool monotonic(void* /*context*/, bool coarse, std::int64_t* nanoseconds) noexcept {
  timespec now{};
  if (clock_gettime(coarse ? CLOCK_MONOTONIC_COARSE : CLOCK_MONOTONIC, &now) != 0) return false;
  *nanoseconds = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  return true;
}

std::int64_t coarse_resolution(void* /*context*/) noexcept {
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0) return 0;
  return std::int64_t{resolution.tv_sec} * 1'000'000'000 + resolution.tv_nsec;
}

}  // namespace

const zone_calls system_zone_calls = {nullptr,   environment,       zone_file, reload,
                                      monotonic, coarse_resolution, convert};

namespace {

// localtime_r alone reads the zone once per process; the watch has it read
// again when the zone changed.
constinit zone_watch system_zone(system_zone_calls);

bool local_fields(void* /*context*/, std::int64_t time, std::tm* fields) noexcept {
  return system_zone.local_fields(time, fields);
}

}  // namespace

const clock_calls system_clock_calls = {nullptr, boot_time, now, local_fields};

std::uint32_t linux_clock::uptime_ms() const noexcept {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  if (!calls_->boot_time(calls_->context, &seconds, &nanoseconds)) return 0;
  const auto ms = static_cast<std::uint64_t>(seconds) * 1000u +
                  static_cast<std::uint64_t>(nanoseconds) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

local_time linux_clock::local_now() const noexcept {
  std::tm fields{};
  if (!calls_->local_fields(calls_->context, calls_->now(calls_->context), &fields)) {
    return {1970, 1, 1, 0, 0, 0};
  }
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

platform::clock clock_service(linux_clock& clock) noexcept {
  return {
      &clock,
      [](void* context) noexcept { return static_cast<const linux_clock*>(context)->uptime_ms(); },
      [](void* context) noexcept { return static_cast<const linux_clock*>(context)->local_now(); }};
}

}  // namespace systemepc::platform
