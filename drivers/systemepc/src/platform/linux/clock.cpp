// The clocks on Linux, and the C library's calls beneath them.
#include "platform/linux/clock.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/linux/glibc_bindings.h"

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

// What localtime() would read the zone from: TZ, and with TZ unset the
// file /etc/localtime, which glibc reads again when its device, inode or
// modification time changes. tzset() reads both afresh, but with TZ unset
// it also copies the file's name to the heap on every call: so it is
// called only when one of them differs from what the last reading saw,
// which gives what calling it every time gives, with no heap block taken.
class zone_watch {
 public:
  constexpr zone_watch() noexcept = default;

  // Calls tzset() when the zone may have changed since the last call.
  void refresh() noexcept {
    zone now;
    const bool known = now.read();
    while (busy_.test_and_set(std::memory_order_acquire)) {
    }
    if (!known || !seen_.same_as(now)) {
      tzset();
      seen_ = now;
      if (!known) seen_.valid = false;
    }
    busy_.clear(std::memory_order_release);
  }

 private:
  struct zone {
    bool valid = false;
    bool tz_set = false;
    std::size_t tz_length = 0;
    char tz[256] = {};
    int file_error = 0;  // of the look at /etc/localtime, when TZ is unset
    std::uint32_t device_major = 0, device_minor = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_seconds = 0;
    std::uint32_t modified_nanoseconds = 0;

    // False when the zone cannot be told apart from another one here.
    bool read() noexcept {
      valid = true;
      const char* value = std::getenv("TZ");
      tz_set = value != nullptr;
      if (tz_set) {
        tz_length = std::strlen(value);
        if (tz_length >= sizeof tz) return false;
        std::memcpy(tz, value, tz_length);
        return true;
      }
      // statx by its number: the C library's stat functions are newer
      // than the oldest systems the library loads on.
      struct statx file {};
      if (syscall(SYS_statx, AT_FDCWD, "/etc/localtime", 0, STATX_INO | STATX_MTIME, &file) != 0) {
        file_error = errno;
        return file_error == ENOENT;  // no file: UTC, until one comes
      }
      device_major = file.stx_dev_major;
      device_minor = file.stx_dev_minor;
      inode = file.stx_ino;
      modified_seconds = file.stx_mtime.tv_sec;
      modified_nanoseconds = file.stx_mtime.tv_nsec;
      return true;
    }

    bool same_as(const zone& other) const noexcept {
      if (!valid || !other.valid || tz_set != other.tz_set) return false;
      if (tz_set) return tz_length == other.tz_length && std::memcmp(tz, other.tz, tz_length) == 0;
      return file_error == other.file_error && device_major == other.device_major &&
             device_minor == other.device_minor && inode == other.inode &&
             modified_seconds == other.modified_seconds &&
             modified_nanoseconds == other.modified_nanoseconds;
    }
  };

  std::atomic_flag busy_;  // clear
  zone seen_;
};

constinit zone_watch system_zone;

bool local_fields(void* /*context*/, std::int64_t time, std::tm* fields) noexcept {
  system_zone.refresh();  // localtime_r alone reads the zone once per process
  if constexpr (!time_t_has_64_bits) {
    find_time64();
    if (const localtime64_function local = time64.localtime_r.load(std::memory_order_relaxed)) {
      return local(&time, fields) != nullptr;
    }
  }
  const auto narrowed = static_cast<std::time_t>(time);
  return localtime_r(&narrowed, fields) != nullptr;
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
