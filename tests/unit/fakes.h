// Recording stand-ins for the platform services.
#pragma once

#include <string>
#include <vector>

#include "pcsystem/pc_system.h"

namespace systemepc::testing {

// Stands in for the clock, the CD drives and the notice so that a test can drive a pc_system
// without touching the machine. The clock answers with whatever its public fields hold, and time
// moves only when a test assigns them. The other two append each call to a vector, so a test
// checks both what was asked and in what order.
class fake_clock final : public platform::clock {
 public:
  std::uint32_t uptime_ms() noexcept override { return uptime; }
  platform::local_time local_now() noexcept override { return now; }

  std::uint32_t uptime = 0;
  platform::local_time now{1970, 1, 1, 0, 0, 0};
};

class recording_cd_drives final : public platform::cd_drives {
 public:
  void rebuild() noexcept override { calls.push_back("rebuild"); }
  void select_first() noexcept override { calls.push_back("select_first"); }
  void door(bool open) noexcept override { calls.push_back(open ? "open" : "close"); }

  std::vector<std::string> calls;
};

class recording_notice final : public platform::notice {
 public:
  void show(std::string_view title, std::string_view text) noexcept override {
    shown.push_back({std::string(title), std::string(text)});
  }

  struct shown_notice {
    std::string title, text;
  };
  std::vector<shown_notice> shown;
};

// A system on fakes, as the library builds one at load.
struct fake_system {
  // Declared ahead of system because members are initialised in declaration order, and system is
  // handed their addresses.
  fake_clock clock;
  recording_cd_drives cd_drives;
  recording_notice notice;
  std::int32_t readback_table[pcsystem::readback_channels] = {};
  pcsystem::pc_system system{{&clock, &cd_drives, &notice}, readback_table};
};

}  // namespace systemepc::testing
