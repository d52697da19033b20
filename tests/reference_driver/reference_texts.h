// The texts of the frame's reference driver (reference.cpp), byte for byte in
// Windows-1252 (\xE9 is é), as the frame's tests expect them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace systemepc::testing::reference {

inline constexpr std::string_view title =
    "R\xE9"
    "f\xE9rence du cadre";
inline constexpr std::string_view detail =
    "the frame's reference driver: fixed inputs, outputs kept";
// What the c family answers instead.
inline constexpr std::string_view c_title = "reference (c)";
inline constexpr std::string_view c_detail = "reference driver, c family";
inline constexpr std::string_view calibration_answer = "calibrated";

// The channels each list names, from channel 0; every other channel has the
// empty name. Each kind has a number of channels of its own: 3 analog
// inputs, 2 binary inputs, 1 analog output, 2 real outputs, 3 binary outputs.
inline constexpr std::string_view nea_names[] = {
    "entr\xE9"
    "e analogique 0",
    "analog input 1", "analog input 2"};
inline constexpr std::string_view nead_names[] = {"real input 0", "real input 1", "real input 2"};
inline constexpr std::string_view neb_names[] = {"binary input 0", "binary input 1"};
inline constexpr std::string_view nsa_names[] = {"analog output 0"};
inline constexpr std::string_view nsad_names[] = {"real output 0", "real output 1"};
inline constexpr std::string_view nsb_names[] = {"binary output 0", "binary output 1",
                                                 "binary output 2"};

// The inputs' fixed answers; other channels give the frame's undefined
// answers. Each output keeps the value its channel was last set to (0
// before), which its read-back answers; a channel without an output keeps
// nothing and reads back 0.
inline constexpr std::int32_t ea_values[] = {21, -5, 1000};
inline constexpr double ead_values[] = {21.5, 0.25, -1.5};
inline constexpr std::int32_t eb_values[] = {1, 0};
inline constexpr int analog_outputs = 1;
inline constexpr int real_outputs = 2;
inline constexpr int binary_outputs = 3;

// A channel's name in a list: the empty name outside it.
constexpr std::string_view name_of(std::span<const std::string_view> names, int channel) {
  return channel >= 0 && static_cast<std::size_t>(channel) < names.size()
             ? names[static_cast<std::size_t>(channel)]
             : std::string_view();
}

}  // namespace systemepc::testing::reference
