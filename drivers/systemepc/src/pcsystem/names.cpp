// Channel names, identification texts and the calibration notice, in
// Windows-1252 (\xE9 is é, \xE8 is è).
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <span>

#include "core/core.h"
#include "pcsystem/pc_system.h"

namespace systemepc::pcsystem {

namespace {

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
constexpr channel_name nsad_names[] = {
    {0, "SB0 0..1"},
    {1, "sortie analogique (fictive)"},
};
constexpr channel_name nsb_names[] = {
    {0, "\xE9jection CD1"},
    {1, "autre sortie fictive"},
};

// A plain equality test against each row: no range test, no clamping. Each
// answer is a constant of its own (no row read back from the table), so
// that the entry point copies a name whose place and length it knows.
template <const auto& table, std::size_t row = 0>
[[gnu::always_inline]] constexpr std::string_view lookup(std::int32_t channel) {
  if constexpr (row == std::size(table)) {
    return core::no_name;
  } else {
    if (channel == table[row].channel) return table[row].text;
    return lookup<table, row + 1>(channel);
  }
}

constexpr std::string_view title = "Syst\xE8me PC";
constexpr std::string_view c_title = "titre dll";
constexpr std::string_view detail_text =
    "Pilote (DLL/so) du syst\xE8me PC, Arvenoux, le 22 avril 2010";
constexpr std::string_view c_detail = "d\xE9tail de la dll fictive";
constexpr std::string_view calibration_title = "Message envoy\xE9 par calibration";
constexpr std::string_view calibration_text =
    "(cet exemple n'a aucune action r\xE9"
    "elle)";

// longest_text is the longest of all of them.
constexpr std::size_t longest_of_all() {
  std::size_t longest = 0;
  for (const std::span<const channel_name> table :
       {std::span<const channel_name>(nea_names), std::span<const channel_name>(nead_names),
        std::span<const channel_name>(neb_names), std::span<const channel_name>(nsa_names),
        std::span<const channel_name>(nsad_names), std::span<const channel_name>(nsb_names)}) {
    for (const channel_name& row : table) longest = std::max(longest, row.text.size());
  }
  for (const std::string_view text : {title, c_title, detail_text, c_detail})
    longest = std::max(longest, text.size());
  return longest;
}
static_assert(longest_of_all() == longest_text);

}  // namespace

std::string_view pc_system::nea(std::int32_t channel) noexcept {
  return lookup<nea_names>(channel);
}
std::string_view pc_system::nead(std::int32_t channel) noexcept {
  return lookup<nead_names>(channel);
}
std::string_view pc_system::neb(std::int32_t channel) noexcept {
  return lookup<neb_names>(channel);
}
std::string_view pc_system::nsa(std::int32_t channel) noexcept {
  return lookup<nsa_names>(channel);
}
std::string_view pc_system::nsad(std::int32_t channel) noexcept {
  return lookup<nsad_names>(channel);
}
std::string_view pc_system::nsb(std::int32_t channel) noexcept {
  return lookup<nsb_names>(channel);
}

std::string_view pc_system::titre() noexcept { return title; }
std::string_view pc_system::ctitre() noexcept { return c_title; }
std::string_view pc_system::detail() noexcept { return detail_text; }
std::string_view pc_system::cdetail() noexcept { return c_detail; }

std::string_view pc_system::calibration() noexcept {
  // This system calibrates nothing: it only tells the user so.
  services_.notice.show(services_.notice.context, calibration_title, calibration_text);
  return "rien";
}

}  // namespace systemepc::pcsystem
