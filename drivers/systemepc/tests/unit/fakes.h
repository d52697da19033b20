// Recording stand-ins for the platform services: each fills the service's
// struct of calls with itself as the context.
#pragma once

#include <string>
#include <vector>

#include "pcsystem/pc_system.h"

namespace systemepc::testing {

struct fake_clock {
  std::uint32_t uptime = 0;
  platform::local_time now{1970, 1, 1, 0, 0, 0};

  platform::clock service() {
    return {this, [](void* self) noexcept { return static_cast<fake_clock*>(self)->uptime; },
            [](void* self) noexcept { return static_cast<fake_clock*>(self)->now; }};
  }
};

// What the core asked of the drives, one entry a call: "rescan", "open the
// first door", "close the first door".
struct recording_cd_drives {
  std::vector<std::string> calls;

  platform::cd_drives service() {
    return {this,
            [](void* self) noexcept {
              static_cast<recording_cd_drives*>(self)->calls.push_back("rescan");
            },
            [](void* self, bool open) noexcept {
              static_cast<recording_cd_drives*>(self)->calls.push_back(
                  open ? "open the first door" : "close the first door");
            }};
  }
};

struct recording_notice {
  struct shown_notice {
    std::string title, text;
  };
  std::vector<shown_notice> shown;

  platform::notice service() {
    return {this, [](void* self, std::string_view title, std::string_view text) noexcept {
              static_cast<recording_notice*>(self)->shown.push_back(
                  {std::string(title), std::string(text)});
            }};
  }
};

// A system on fakes, as the library builds one at load.
struct fake_system {
  fake_clock clock;
  recording_cd_drives cd_drives;
  recording_notice notice;
  std::int32_t readback_table[pcsystem::readback_channels] = {};
  pcsystem::pc_system system{{clock.service(), cd_drives.service(), notice.service()},
                             readback_table};
};

}  // namespace systemepc::testing
