// A driver whose core answers the frame's library_path() through a name
// list: nea(n) is the path's n-th piece of 64 bytes, and the empty name
// after the last, so that a path of any length comes through the result
// strings whole. Every other operation answers as the null core does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/core.h"
#include "core/null_core.h"

namespace systemepc::core {

namespace {

constexpr std::size_t piece = 64;

}  // namespace

void load() noexcept {}
void unload() noexcept {}

std::int32_t ea(std::int32_t channel) noexcept { return null::ea(channel); }
double ead(std::int32_t channel) noexcept { return null::ead(channel); }
std::int32_t eb(std::int32_t channel) noexcept { return null::eb(channel); }

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  return null::sa(channel, value);
}
double sad(std::int32_t channel, double value) noexcept { return null::sad(channel, value); }
std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  return null::sb(channel, value);
}
std::int32_t rsa(std::int32_t channel) noexcept { return null::rsa(channel); }
double rsad(std::int32_t channel) noexcept { return null::rsad(channel); }
std::int32_t rsb(std::int32_t channel) noexcept { return null::rsb(channel); }

std::string_view nea(std::int32_t channel) noexcept {
  std::string_view path = library_path();
  if (channel < 0 || static_cast<std::size_t>(channel) >= (path.size() + piece - 1) / piece) {
    return no_name;
  }
  path.remove_prefix(static_cast<std::size_t>(channel) * piece);
  if (path.size() > piece) path.remove_suffix(path.size() - piece);
  return path;
}
std::string_view nead(std::int32_t channel) noexcept { return null::nead(channel); }
std::string_view neb(std::int32_t channel) noexcept { return null::neb(channel); }
std::string_view nsa(std::int32_t channel) noexcept { return null::nsa(channel); }
std::string_view nsad(std::int32_t channel) noexcept { return null::nsad(channel); }
std::string_view nsb(std::int32_t channel) noexcept { return null::nsb(channel); }

std::string_view titre() noexcept { return "kit_path_driver"; }
std::string_view ctitre() noexcept { return titre(); }
std::string_view detail() noexcept { return null::detail(); }
std::string_view cdetail() noexcept { return null::cdetail(); }
std::string_view calibration(const char* text) noexcept { return null::calibration(text); }

}  // namespace systemepc::core
