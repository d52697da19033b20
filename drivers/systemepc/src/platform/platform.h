// The operating-system services the core needs, as small interfaces.
// Each OS has one implementation (platform/linux, platform/windows), chosen
// by the build; tests put recording fakes in their place.
#pragma once

#include <cstdint>
#include <string_view>

namespace systemepc::platform {

// One reading of the local wall clock; fractions of a second are dropped.
struct local_time {
  int year;    // e.g. 2024
  int month;   // 1 to 12
  int day;     // 1 to 31
  int hour;    // 0 to 23
  int minute;  // 0 to 59
  int second;  // 0 to 59 (60 on a leap second, where the OS reports one)
};

class clock {
 public:
  // Milliseconds since the system started, truncated to 32 bits.
  virtual std::uint32_t uptime_ms() noexcept = 0;
  // The local date and time, read afresh.
  virtual local_time local_now() noexcept = 0;

 protected:
  ~clock() = default;
};

// The CD drives behind binary output 0. Every failure is silent.
class cd_drives {
 public:
  // Release the drives of the previous rebuild and list the CD drives anew
  // (at most 10, in the platform's fixed order); each drive opened makes
  // itself current.
  virtual void rebuild() noexcept = 0;
  // Make the first listed drive current; nothing changes if the list is empty.
  virtual void select_first() noexcept = 0;
  // Ask the current drive to open (true) or close (false) its door.
  virtual void door(bool open) noexcept = 0;

 protected:
  ~cd_drives() = default;
};

// The calibration notice: a blocking box with one OK button.
class notice {
 public:
  // Shows the box with this title and text (Windows-1252) and returns when
  // the user closes it, or at once when it cannot be shown.
  virtual void show(std::string_view title, std::string_view text) noexcept = 0;

 protected:
  ~notice() = default;
};

struct services {
  platform::clock* clock;
  platform::cd_drives* cd_drives;
  platform::notice* notice;
};

// The real services of the OS this library is built for.
services system_services() noexcept;

}  // namespace systemepc::platform
