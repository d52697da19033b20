// The operating-system services the core needs. Every service, and every
// set of OS calls beneath one, is a struct of calls with a context: each
// call gets the context it was given with, so that one implementation can
// serve any number of objects. Each OS has one implementation
// (platform/linux, platform/windows), chosen by the build; tests fill the
// structs with recording fakes.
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

struct clock {
  void* context;
  // Milliseconds since the system started, truncated to 32 bits.
  std::uint32_t (*uptime_ms)(void* context) noexcept;
  // The local date and time, read afresh.
  local_time (*local_now)(void* context) noexcept;
};

// The CD drives behind binary output 0: at most 10, in the platform's fixed
// order, listed anew on every call. Every failure is silent.
struct cd_drives {
  void* context;
  // Lists the drives anew, letting go of those of the previous listing.
  void (*rescan)(void* context) noexcept;
  // Lists the drives, asks the first one to open (true) or close (false) its
  // door, and lists them again. With no drive listed, the command goes to
  // the drive the platform last knew, if any.
  void (*move_first_door)(void* context, bool open) noexcept;
};

// The calibration notice: a blocking box with one OK button.
struct notice {
  void* context;
  // Shows the box with this title and text (Windows-1252) and returns when
  // the user closes it, or at once when it cannot be shown.
  void (*show)(void* context, std::string_view title, std::string_view text) noexcept;
};

struct services {
  platform::clock clock;
  platform::cd_drives cd_drives;
  platform::notice notice;
};

// What the OS needs done once, at load and before any service is used. It
// runs in the loader's own call, so it does not block.
void load() noexcept;

// The real services of the OS this library is built for.
services system_services() noexcept;

}  // namespace systemepc::platform
