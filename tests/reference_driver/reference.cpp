// The frame's reference driver: the core operations of core/core.h with
// fixed, known answers (reference_texts.h), so that the frame's tests prove
// the frame (its exports, forms, result strings, host library, tracer and
// probe) and not any one driver's behaviour. Inputs answer constants; each
// output keeps the value last set.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/core.h"
#include "core/null_core.h"
#include "reference_texts.h"

namespace systemepc::core {

namespace {

namespace texts = testing::reference;

struct state {
  std::int32_t analog[texts::analog_outputs] = {};
  double real[texts::real_outputs] = {};
  std::int32_t binary[texts::binary_outputs] = {};
};
state the_state;

// Whether channel is one of the count channels of a kind.
template <class T, std::size_t count>
bool known(const T (&)[count], std::int32_t channel) noexcept {
  return channel >= 0 && static_cast<std::size_t>(channel) < count;
}

}  // namespace

void load() noexcept { the_state = state{}; }
void unload() noexcept {}

std::int32_t ea(std::int32_t channel) noexcept {
  return known(texts::ea_values, channel) ? texts::ea_values[channel] : null::ea(channel);
}
double ead(std::int32_t channel) noexcept {
  return known(texts::ead_values, channel) ? texts::ead_values[channel] : null::ead(channel);
}
std::int32_t eb(std::int32_t channel) noexcept {
  return known(texts::eb_values, channel) ? texts::eb_values[channel] : null::eb(channel);
}

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  if (known(the_state.analog, channel)) the_state.analog[channel] = value;
  return value;
}
double sad(std::int32_t channel, double value) noexcept {
  if (known(the_state.real, channel)) the_state.real[channel] = value;
  return value;
}
std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  if (known(the_state.binary, channel)) the_state.binary[channel] = value;
  return value;
}
std::int32_t rsa(std::int32_t channel) noexcept {
  return known(the_state.analog, channel) ? the_state.analog[channel] : 0;
}
double rsad(std::int32_t channel) noexcept {
  return known(the_state.real, channel) ? the_state.real[channel] : 0.0;
}
std::int32_t rsb(std::int32_t channel) noexcept {
  return known(the_state.binary, channel) ? the_state.binary[channel] : 0;
}

std::string_view nea(std::int32_t channel) noexcept {
  return texts::name_of(texts::nea_names, channel);
}
std::string_view nead(std::int32_t channel) noexcept {
  return texts::name_of(texts::nead_names, channel);
}
std::string_view neb(std::int32_t channel) noexcept {
  return texts::name_of(texts::neb_names, channel);
}
std::string_view nsa(std::int32_t channel) noexcept {
  return texts::name_of(texts::nsa_names, channel);
}
std::string_view nsad(std::int32_t channel) noexcept {
  return texts::name_of(texts::nsad_names, channel);
}
std::string_view nsb(std::int32_t channel) noexcept {
  return texts::name_of(texts::nsb_names, channel);
}

std::string_view titre() noexcept { return texts::title; }
std::string_view ctitre() noexcept { return texts::c_title; }
std::string_view detail() noexcept { return texts::detail; }
std::string_view cdetail() noexcept { return texts::c_detail; }

std::string_view calibration(const char* /*text*/) noexcept { return texts::calibration_answer; }

}  // namespace systemepc::core
