// The long-texts driver's core: every text it answers may be longer than a
// result string holds (a driver's names computed at run time can be), and
// it keeps no state, so that hosts may call it from many threads at once
// and see only what the frame does.
#include <cstdint>
#include <string_view>

#include "core/core.h"
#include "core/null_core.h"
#include "long_texts.h"

namespace systemepc::core {

namespace {

using boundary_test::text_of;

std::string_view name_of(std::int32_t channel) noexcept {
  if (channel < 0 || channel >= boundary_test::named_channels) return no_name;
  return text_of(boundary_test::name_lengths[channel]);
}

}  // namespace

void load() noexcept {}
void unload() noexcept {}

// No input, output or read-back of its own: the null core's answers.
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

std::string_view nea(std::int32_t channel) noexcept { return name_of(channel); }
std::string_view nead(std::int32_t channel) noexcept { return name_of(channel); }
std::string_view neb(std::int32_t channel) noexcept { return name_of(channel); }
std::string_view nsa(std::int32_t channel) noexcept { return name_of(channel); }
std::string_view nsad(std::int32_t channel) noexcept { return name_of(channel); }
std::string_view nsb(std::int32_t channel) noexcept { return name_of(channel); }

std::string_view titre() noexcept { return text_of(boundary_test::title_length); }
std::string_view ctitre() noexcept { return text_of(boundary_test::c_title_length); }
std::string_view detail() noexcept { return text_of(boundary_test::detail_length); }
std::string_view cdetail() noexcept { return text_of(boundary_test::c_detail_length); }

std::string_view calibration(const char* /*text*/) noexcept {
  return text_of(boundary_test::calibration_length);
}

}  // namespace systemepc::core
