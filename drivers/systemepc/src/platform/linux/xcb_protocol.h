// The few XCB types the library and its tests use, as the X protocol lays
// them out: the XCB client library is loaded at run time, never linked, so
// its headers are not needed to build.
#pragma once

#include <cstdint>

namespace systemepc::platform::xcb {

struct xcb_connection;
struct xcb_setup;
struct xcb_error;
struct xcb_screen {
  std::uint32_t root;  // the first field; nothing after it is read
};
struct xcb_screen_iterator {
  xcb_screen* data;
  int rem;
  int index;
};
struct xcb_cookie {
  unsigned int sequence;
};
struct xcb_intern_atom_reply {
  std::uint8_t response_type;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint32_t atom;
};
struct xcb_get_property_reply {
  std::uint8_t response_type;
  std::uint8_t format;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint32_t type;
  std::uint32_t bytes_after;
  std::uint32_t value_len;
  std::uint8_t pad0[12];
};

// Predefined atoms of the core protocol.
inline constexpr std::uint32_t atom_cardinal = 6;
inline constexpr std::uint32_t atom_string = 31;
inline constexpr std::uint32_t atom_window = 33;
inline constexpr std::uint32_t atom_wm_client_machine = 36;

}  // namespace systemepc::platform::xcb
