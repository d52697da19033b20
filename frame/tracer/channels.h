// Which channel a call reaches, and which name list names the channels of
// its kind: the tracer notes a call on a channel its driver does not name.
// Both are the entry point's reach (entry_points/reach.h), as the frame's
// exports take it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "entry_points/reach.h"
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
  using entry_points::operation;
  const std::optional<operation> list =
      entry_points::name_list_of(entry_points::reach_of(e).operation);
  if (!list) return name_list::none;
  return static_cast<name_list>(static_cast<int>(*list) - static_cast<int>(operation::nea));
}
static_assert(static_cast<int>(entry_points::operation::nsb) -
                      static_cast<int>(entry_points::operation::nea) ==
                  name_list_count - 1,
              "the name lists in the order of name_list");

// Whether an entry point takes a channel: all but titre, detail and
// calibration.
constexpr bool takes_channel(const entry_points::entry_point& e) noexcept {
  return entry_points::takes_channel(entry_points::reach_of(e));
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
