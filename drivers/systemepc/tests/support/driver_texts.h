// This driver's own texts, byte for byte in Windows-1252 (\xE9 is é, \xE8
// is è), as the tests expect them: the channel names, the titles, the
// detail texts, the calibration notice and its answer.
#pragma once

#include <span>
#include <string_view>

namespace systemepc::testing::driver_texts {

inline constexpr std::string_view title = "Syst\xE8me PC";
inline constexpr std::string_view detail =
    "Pilote (DLL/so) du syst\xE8me PC, Arvenoux, le 22 avril 2010";
// What the c family answers instead.
inline constexpr std::string_view c_title = "titre dll";
inline constexpr std::string_view c_detail = "d\xE9tail de la dll fictive";

// The calibration notice, and what the calibration entry points answer.
inline constexpr std::string_view notice_title = "Message envoy\xE9 par calibration";
inline constexpr std::string_view notice_text =
    "(cet exemple n'a aucune action r\xE9"
    "elle)";
inline constexpr std::string_view calibration_answer = "rien";
// The notice as a dialog program receives it on Linux.
inline constexpr std::string_view notice_title_utf8 = "Message envoy\xC3\xA9 par calibration";
inline constexpr std::string_view notice_text_utf8 =
    "(cet exemple n'a aucune action r\xC3\xA9"
    "elle)";

// The names of each channel list from channel 0; every other channel has
// the empty name. The double and text forms of an analog stem answer from
// its real-form list (nead, nsad).
inline constexpr std::string_view nea_names[] = {"secondes dans min", "millisecondes(d\xE9marrage)",
                                                 "secondes(1970)", "valeur de SA"};
inline constexpr std::string_view nead_names[] = {
    "secondes dans min", "millisecondes (d\xE9marrage)", "date.heure", "valeur de la SA"};
inline constexpr std::string_view neb_names[] = {
    "entr\xE9"
    "e bin. 0",
    "entr\xE9"
    "e bin. 1"};
inline constexpr std::string_view nsa_names[] = {"sortie analogique fictive"};
inline constexpr std::string_view nsad_names[] = {"SB0 0..1", "sortie analogique (fictive)"};
inline constexpr std::string_view nsb_names[] = {"\xE9jection CD1", "autre sortie fictive"};

// A channel's name in a list: the empty name outside it.
constexpr std::string_view name_of(std::span<const std::string_view> names, int channel) {
  return channel >= 0 && static_cast<std::size_t>(channel) < names.size()
             ? names[static_cast<std::size_t>(channel)]
             : std::string_view();
}

}  // namespace systemepc::testing::driver_texts
