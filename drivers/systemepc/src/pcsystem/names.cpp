// Channel names, identification texts and the calibration notice, in
// Windows-1252 (\xE9 is é, \xE8 is è).
#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "core/core.h"
#include "pcsystem/pc_system.h"

namespace systemepc::pcsystem {

namespace {

// The channel is stored rather than implied by position, so rows may stand in any order; were a
// channel listed twice, the first row would win.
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
// Not interchangeable with nea_names: channel 1 has an extra space, and channels 2 and 3 have
// other texts.
constexpr channel_name nead_names[] = {
    {0, "secondes dans min"},
    {1, "millisecondes (d\xE9marrage)"},
    {2, "date.heure"},
    {3, "valeur de la SA"},
};
// Split after \xE9 because a hex escape takes every hex digit that follows: unsplit, the e would
// join it as \xE9e, too large for a char.
constexpr channel_name neb_names[] = {
    {0,
     "entr\xE9"
     "e bin. 0"},
    {1,
     "entr\xE9"
     "e bin. 1"},
};
// Channel 0 only, so nsa(1) finds no row and gets no_name, while nsad(1) has a text.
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

// A list's names by channel, from its lowest channel to its highest, a
// channel between them that the list leaves out answering no name. Each
// name lies in a slot of its own, aligned to its size and padded with NULs,
// so that a name is one bounds test and one length away, the same straight
// path for every channel, and its copy reads within one cache line.
inline constexpr std::size_t slot_size = 32;

template <const auto& table>
struct by_channel {
  static constexpr std::int32_t first = [] {
    std::int32_t lowest = table[0].channel;
    for (const channel_name& row : table) lowest = std::min(lowest, row.channel);
    return lowest;
  }();
  static constexpr std::size_t count = [] {
    std::int32_t highest = table[0].channel;
    for (const channel_name& row : table) highest = std::max(highest, row.channel);
    return static_cast<std::size_t>(highest - first) + 1;
  }();
  static_assert(count <= 64, "a list this sparse wants another lookup");
  struct slot {
    alignas(slot_size) char bytes[slot_size];
  };
  struct slots {
    slot names[count];
    std::uint8_t lengths[count];
  };
  static constexpr slots names = [] {
    slots made{};
    for (const channel_name& row : table) {
      const auto at = static_cast<std::size_t>(row.channel - first);
      for (std::size_t i = 0; i < row.text.size(); ++i) made.names[at].bytes[i] = row.text[i];
      made.lengths[at] = static_cast<std::uint8_t>(row.text.size());
    }
    return made;
  }();
  // The shortest and the longest name of the list, a channel left out
  // counting as a name of no bytes.
  static constexpr std::size_t shortest = *std::min_element(names.lengths, names.lengths + count);
  static constexpr std::size_t longest = *std::max_element(names.lengths, names.lengths + count);
  static_assert(longest < slot_size);
};

template <const auto& table>
[[gnu::always_inline]] inline std::string_view lookup(std::int32_t channel) {
  using list = by_channel<table>;
  // A channel below the first wraps to past the last.
  const std::uint32_t at =
      static_cast<std::uint32_t>(channel) - static_cast<std::uint32_t>(list::first);
  if (at < list::count) [[likely]] {
    const std::size_t length = list::names.lengths[at];
    // Said to the compiler, so that the copy into the result tests only
    // for the lengths that the list has.
    if (length < list::shortest || length > list::longest) __builtin_unreachable();
    return std::string_view(list::names.names[at].bytes, length);
  }
  return core::no_name;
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
  // Sizes count bytes, one for each accented letter in Windows-1252; the detail text sets the
  // maximum, 57.
  std::size_t longest = 0;
  for (const std::span<const channel_name> table :
       {std::span<const channel_name>(nea_names), std::span<const channel_name>(nead_names),
        std::span<const channel_name>(neb_names), std::span<const channel_name>(nsa_names),
        std::span<const channel_name>(nsad_names), std::span<const channel_name>(nsb_names)}) {
    for (const channel_name& row : table) longest = std::max(longest, row.text.size());
  }
  // The two calibration texts are left out: they go to the notice and are not returned.
  for (const std::string_view text : {title, c_title, detail_text, c_detail})
    longest = std::max(longest, text.size());
  return longest;
}
// Equality, not an upper bound: the build stops if a longer text is added, and also if the longest
// one is shortened.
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

// The answer is fixed, so the caller learns nothing from it about how the notice went.
std::string_view pc_system::calibration() noexcept {
  // This system calibrates nothing: it only tells the user so.
  services_.notice.show(services_.notice.context, calibration_title, calibration_text);
  return "rien";
}

}  // namespace systemepc::pcsystem
