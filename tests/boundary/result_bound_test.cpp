// A core text longer than a result string holds, through every entry point
// that answers a core text: cut at 127 bytes, its NUL in the buffer's last
// byte, never past it. The long-texts driver answers such texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "argument_choice.h"
#include "host/driver.h"
#include "long_texts.h"

namespace systemepc::boundary_test {
namespace {

using namespace systemepc::testing;
using entry_points::entry_point;
using entry_points::family;
using entry_points::form;

// The text a result string holds at most; its NUL follows.
constexpr std::size_t result_text_max = 127;

bool names_channels(const entry_point& e) {
  return e.stem == "nea" || e.stem == "neb" || e.stem == "nsa" || e.stem == "nsb";
}

// What the driver's core answers for this entry point (and channel).
std::string_view core_text(const entry_point& e, int channel) {
  const bool c = e.family == family::c;
  if (e.stem == "titre") return text_of(c ? c_title_length : title_length);
  if (e.stem == "detail") return text_of(c ? c_detail_length : detail_length);
  if (e.stem == "calibration") return text_of(calibration_length);
  return channel < named_channels ? text_of(name_lengths[channel]) : std::string_view{};
}

argument_choice channel_arguments(const entry_point& e, int channel, const std::string& text) {
  if (e.form == form::double_) return {.first_double = static_cast<double>(channel)};
  if (e.form == form::text) return {.first_text = text.c_str()};
  return {.first_int = channel};
}

TEST(result_strings, a_core_text_longer_than_a_result_string_is_cut_with_its_nul_inside) {
  host::driver library(LONG_TEXTS_LIBRARY);
  ASSERT_TRUE(library.loaded()) << library.error();
  ASSERT_TRUE(library.missing().empty()) << library.missing().front();
  for (const host::bound_entry_point& e : library.entry_points()) {
    const entry_point& d = *e.entry;
    if (!names_channels(d) && d.stem != "titre" && d.stem != "detail" && d.stem != "calibration")
      continue;
    // Every name length, and the channel past the last name.
    const int last_channel = names_channels(d) ? named_channels : 0;
    for (int channel = 0; channel <= last_channel; ++channel) {
      SCOPED_TRACE(std::string(d.name) + " channel " + std::to_string(channel));
      const std::string channel_text = std::to_string(channel);
      const std::string_view full = core_text(d, channel);
      const std::string_view expected = full.substr(0, std::min(full.size(), result_text_max));
      const char* r = answered_text(call_with(e, channel_arguments(d, channel, channel_text)));
      ASSERT_NE(r, nullptr);
      const std::size_t length = strnlen(r, result_text_max + 1);
      EXPECT_LE(length, result_text_max) << "no NUL within the result buffer";
      EXPECT_EQ(std::string_view(r, length), expected) << full.size() << " bytes answered";
    }
  }
}

}  // namespace
}  // namespace systemepc::boundary_test
