// This driver: the frame's core operations answered by the simulated PC
// system, on the real services of the OS it is built for. The one system
// instance and its read-back table are built at load and destroyed at
// unload.
#include <cstring>
#include <new>

#include "core/core.h"
#include "memory/memory.h"
#include "pcsystem/pc_system.h"
#include "platform/platform.h"

static_assert(systemepc::pcsystem::longest_text <= systemepc::core::longest_text);

namespace systemepc::core {

namespace {

using pcsystem::pc_system;

// Raw storage, so that nothing is built before load or after unload.
alignas(pc_system) unsigned char system_storage[sizeof(pc_system)];
std::int32_t* readback_table = nullptr;

// Read when the private memory had no room for the table: nothing writes it.
constexpr std::int32_t zero_table[pcsystem::readback_channels] = {};

pc_system& pc() noexcept { return *std::launder(reinterpret_cast<pc_system*>(system_storage)); }

}  // namespace

void load() noexcept {
  platform::load();  // before anything else of this driver's load
  constexpr std::size_t table_bytes = sizeof(std::int32_t) * pcsystem::readback_channels;
  readback_table = static_cast<std::int32_t*>(memory::allocate(table_bytes));
  if (readback_table != nullptr) std::memset(readback_table, 0, table_bytes);
  new (system_storage) pc_system(platform::system_services(),
                                 readback_table != nullptr ? readback_table : zero_table);
}

void unload() noexcept {
  pc().~pc_system();
  memory::release(readback_table);
  readback_table = nullptr;
}

std::int32_t ea(std::int32_t channel) noexcept { return pc().ea(channel); }
double ead(std::int32_t channel) noexcept { return pc().ead(channel); }
std::int32_t eb(std::int32_t channel) noexcept { return pc_system::eb(channel); }

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  return pc().sa(channel, value);
}
double sad(std::int32_t channel, double value) noexcept { return pc().sad(channel, value); }
std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  return pc().sb(channel, value);
}
std::int32_t rsa(std::int32_t channel) noexcept { return pc().rsa(channel); }
double rsad(std::int32_t channel) noexcept { return pc().rsad(channel); }
std::int32_t rsb(std::int32_t channel) noexcept { return pc().rsb(channel); }

std::string_view nea(std::int32_t channel) noexcept { return pc_system::nea(channel); }
std::string_view nead(std::int32_t channel) noexcept { return pc_system::nead(channel); }
std::string_view neb(std::int32_t channel) noexcept { return pc_system::neb(channel); }
std::string_view nsa(std::int32_t channel) noexcept { return pc_system::nsa(channel); }
std::string_view nsad(std::int32_t channel) noexcept { return pc_system::nsad(channel); }
std::string_view nsb(std::int32_t channel) noexcept { return pc_system::nsb(channel); }

std::string_view titre() noexcept { return pc_system::titre(); }
std::string_view ctitre() noexcept { return pc_system::ctitre(); }
std::string_view detail() noexcept { return pc_system::detail(); }
std::string_view cdetail() noexcept { return pc_system::cdetail(); }

// The text has no effect on this system.
std::string_view calibration(const char* /*text*/) noexcept { return pc().calibration(); }

}  // namespace systemepc::core
