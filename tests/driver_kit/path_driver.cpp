// A driver whose core answers the frame's library_path() through a name
// list: nea(n) is the path's n-th piece of 64 bytes, and the empty name
// after the last, so that a path of any length comes through the result
// strings whole. Every other operation answers as undefined.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/core.h"

namespace systemepc::core {

namespace {

constexpr std::size_t piece = 64;

}  // namespace

void load() noexcept {}
void unload() noexcept {}

std::int32_t ea(std::int32_t /*channel*/) noexcept { return undefined_analog; }
double ead(std::int32_t /*channel*/) noexcept { return undefined_real; }
std::int32_t eb(std::int32_t /*channel*/) noexcept { return undefined_binary; }

std::int32_t sa(std::int32_t /*channel*/, std::int32_t value) noexcept { return value; }
double sad(std::int32_t /*channel*/, double value) noexcept { return value; }
std::int32_t sb(std::int32_t /*channel*/, std::int32_t value) noexcept { return value; }
std::int32_t rsa(std::int32_t /*channel*/) noexcept { return 0; }
double rsad(std::int32_t /*channel*/) noexcept { return 0.0; }
std::int32_t rsb(std::int32_t /*channel*/) noexcept { return 0; }

std::string_view nea(std::int32_t channel) noexcept {
  std::string_view path = library_path();
  if (channel < 0 || static_cast<std::size_t>(channel) >= (path.size() + piece - 1) / piece) {
    return no_name;
  }
  path.remove_prefix(static_cast<std::size_t>(channel) * piece);
  if (path.size() > piece) path.remove_suffix(path.size() - piece);
  return path;
}
std::string_view nead(std::int32_t /*channel*/) noexcept { return no_name; }
std::string_view neb(std::int32_t /*channel*/) noexcept { return no_name; }
std::string_view nsa(std::int32_t /*channel*/) noexcept { return no_name; }
std::string_view nsad(std::int32_t /*channel*/) noexcept { return no_name; }
std::string_view nsb(std::int32_t /*channel*/) noexcept { return no_name; }

std::string_view titre() noexcept { return "kit_path_driver"; }
std::string_view ctitre() noexcept { return titre(); }
std::string_view detail() noexcept { return no_name; }
std::string_view cdetail() noexcept { return no_name; }
std::string_view calibration(const char* /*text*/) noexcept { return no_name; }

}  // namespace systemepc::core
