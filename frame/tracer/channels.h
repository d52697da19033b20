// Which channel a call reaches, and which name list names the channels of
// its kind: the tracer notes a call on a channel its driver does not name.
// The channel is worked out as the frame does for each form: as given
// (integer and real forms), by the channel-number rounding (double forms),
// by the text channel rounding of the real read (analog text forms) or the
// low 32 bits of the integer read (binary text forms).
#pragma once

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
name_list list_of(const entry_points::entry_point& e) noexcept;

struct channel_reached {
  bool any = false;  // false: the entry point takes no channel
  std::int32_t channel = 0;
  bool rounded = false;  // the argument was not that whole number
};
channel_reached channel_of(const entry_points::entry_point& e, const value& first) noexcept;

}  // namespace systemepc::tracer
