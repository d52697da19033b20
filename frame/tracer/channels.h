// Which channel a call reaches, and which name list names the channels of
// its kind: the tracer notes a call on a channel its driver does not name.
// The channel is worked out as the frame does for each form: as given
// (integer and real forms), by the channel-number rounding (double forms),
// by the text channel rounding of the real read (analog text forms) or the
// low 32 bits of the integer read (binary text forms).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "entry_points/table.h"
#include "tracer/value.h"

namespace systemepc::tracer {

// The six name operations, in the order of their lists.
enum class name_list { nea, nead, neb, nsa, nsad, nsb, none };
inline constexpr int name_list_count = 6;
inline constexpr const char* name_list_names[name_list_count] = {"nea", "nead", "neb",
                                                                 "nsa", "nsad", "nsb"};
// The probe and the hosts read a list no further than this.
inline constexpr int longest_name_list = 64;

// The list naming the channels an entry point reads or sets; none for the
// name operations themselves (a host reads a list to its first empty
// name), titre, detail and calibration.
constexpr name_list list_of(const entry_points::entry_point& e) noexcept {
  // The double and text forms of an analog stem reach its real form.
  const bool integer_form = e.form == entry_points::form::integer;
  if (e.stem == "ea") return integer_form ? name_list::nea : name_list::nead;
  if (e.stem == "sa" || e.stem == "rsa") return integer_form ? name_list::nsa : name_list::nsad;
  if (e.stem == "eb") return name_list::neb;
  if (e.stem == "sb" || e.stem == "rsb") return name_list::nsb;
  return name_list::none;
}

// Whether an entry point takes a channel: all but titre, detail and
// calibration.
constexpr bool takes_channel(const entry_points::entry_point& e) noexcept {
  return e.stem != "titre" && e.stem != "detail" && e.stem != "calibration";
}

// The channel a call reaches, from its first argument; only for an entry
// point that takes a channel.
struct channel_reached {
  std::int32_t channel = 0;
  bool rounded = false;  // the argument was not that whole number
};
channel_reached channel_of(const entry_points::entry_point& e, const value& first) noexcept;

// The two above for every entry point, by its index in the list.
struct channel_kind {
  name_list list;
  bool takes_channel;
};
inline constexpr auto channel_kinds = [] {
  std::array<channel_kind, entry_points::count> kinds{};
  for (std::size_t i = 0; i < entry_points::count; ++i) {
    kinds[i] = {list_of(entry_points::all[i]), takes_channel(entry_points::all[i])};
  }
  return kinds;
}();

}  // namespace systemepc::tracer
