// Channel names and identification texts, in Windows-1252 (\xE9 is é, \xE8 is è).
#include <span>

#include "pcsystem/pc_system.h"

namespace systemepc::pcsystem {

namespace {

// Each text views a string literal, which lives as long as the program, so a returned view never
// dangles.
struct channel_name {
  std::int32_t channel;
  std::string_view text;
};

constexpr channel_name nea_names[] = {
    {0, "secondes dans min"},
    {1, "millisecondes(d\xE9marrage)"},
    {2, "secondes(1970)"},
    {3, "valeur de SA"},
};
constexpr channel_name nead_names[] = {
    {0, "secondes dans min"},
    {1, "millisecondes (d\xE9marrage)"},
    {2, "date.heure"},
    {3, "valeur de la SA"},
};
// The literals are split after \xE9 because a hex escape takes every hex digit that follows:
// unsplit, the next "e" would join the escape. Before letters such as "m" or "j" no split is
// needed.
constexpr channel_name neb_names[] = {
    {0,
     "entr\xE9"
     "e bin. 0"},
    {1,
     "entr\xE9"
     "e bin. 1"},
};
constexpr channel_name nsa_names[] = {
    {0, "sortie analogique fictive"},
};
// The fictitious analog output is channel 1 here but channel 0 in nsa_names, so the two tables
// can't be merged.
constexpr channel_name nsad_names[] = {
    {0, "SB0 0..1"},
    {1, "sortie analogique (fictive)"},
};
constexpr channel_name nsb_names[] = {
    {0, "\xE9jection CD1"},
    {1, "autre sortie fictive"},
};

// A plain equality test against each row: no range test, no clamping.
constexpr std::string_view lookup(std::span<const channel_name> table, std::int32_t channel) {
  // Rows may stand in any order, and the first match wins. A channel without a row, such as -1 or
  // round_channel's -2147483648, falls through to the final return.
  for (const channel_name& row : table) {
    if (row.channel == channel) return row.text;
  }
  return "";
}

}  // namespace

std::string_view pc_system::nea(std::int32_t channel) noexcept {
  return lookup(nea_names, channel);
}
// The double and text forms, neadouble and neadstr, also look here, not in nea_names.
std::string_view pc_system::nead(std::int32_t channel) noexcept {
  return lookup(nead_names, channel);
}
std::string_view pc_system::neb(std::int32_t channel) noexcept {
  return lookup(neb_names, channel);
}
std::string_view pc_system::nsa(std::int32_t channel) noexcept {
  return lookup(nsa_names, channel);
}
std::string_view pc_system::nsad(std::int32_t channel) noexcept {
  return lookup(nsad_names, channel);
}
std::string_view pc_system::nsb(std::int32_t channel) noexcept {
  return lookup(nsb_names, channel);
}

std::string_view pc_system::titre() noexcept { return "Syst\xE8me PC"; }
std::string_view pc_system::ctitre() noexcept { return "titre dll"; }
// At 57 bytes this is the longest constant text; result_buffer::store would cut one above 127.
std::string_view pc_system::detail() noexcept {
  return "Pilote (DLL/so) du syst\xE8me PC, Arvenoux, le 22 avril 2010";
}
std::string_view pc_system::cdetail() noexcept { return "d\xE9tail de la dll fictive"; }

}  // namespace systemepc::pcsystem
