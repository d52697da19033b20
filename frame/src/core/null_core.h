// The core of a driver that defines no channel: what each core operation
// answers on a channel it does not define. The tracer answers so when it has
// no driver, and a driver (or a test's) may answer so for the channels it
// leaves undefined: inputs the undefined values, setters the value they
// were given, read-backs zero, names, titles, details and calibration the
// empty text.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/core.h"

namespace systemepc::core::null {

constexpr std::int32_t ea(std::int32_t) noexcept { return undefined_analog; }
constexpr double ead(std::int32_t) noexcept { return undefined_real; }
constexpr std::int32_t eb(std::int32_t) noexcept { return undefined_binary; }

constexpr std::int32_t sa(std::int32_t, std::int32_t value) noexcept { return value; }
constexpr double sad(std::int32_t, double value) noexcept { return value; }
constexpr std::int32_t sb(std::int32_t, std::int32_t value) noexcept { return value; }
constexpr std::int32_t rsa(std::int32_t) noexcept { return 0; }
constexpr double rsad(std::int32_t) noexcept { return 0.0; }
constexpr std::int32_t rsb(std::int32_t) noexcept { return 0; }

constexpr std::string_view nea(std::int32_t) noexcept { return no_name; }
constexpr std::string_view nead(std::int32_t) noexcept { return no_name; }
constexpr std::string_view neb(std::int32_t) noexcept { return no_name; }
constexpr std::string_view nsa(std::int32_t) noexcept { return no_name; }
constexpr std::string_view nsad(std::int32_t) noexcept { return no_name; }
constexpr std::string_view nsb(std::int32_t) noexcept { return no_name; }

constexpr std::string_view titre() noexcept { return no_name; }
constexpr std::string_view ctitre() noexcept { return no_name; }
constexpr std::string_view detail() noexcept { return no_name; }
constexpr std::string_view cdetail() noexcept { return no_name; }
constexpr std::string_view calibration(const char*) noexcept { return no_name; }

}  // namespace systemepc::core::null
