// The XCB and libXau functions and types the library uses, as the X
// protocol and the libraries lay them out, and the predefined atoms: the
// libraries are loaded at run time, never linked, so their headers are not
// needed to build. The tests' own
// X client is made from the same list and types.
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
inline constexpr std::uint32_t atom_primary = 1;
inline constexpr std::uint32_t atom_cardinal = 6;
inline constexpr std::uint32_t atom_string = 31;
inline constexpr std::uint32_t atom_window = 33;
inline constexpr std::uint32_t atom_wm_client_machine = 36;
inline constexpr std::uint32_t atom_wm_name = 39;

// An entry of the Xauthority file as libXau hands it back
// (XauGetBestAuthByAddr), freed with XauDisposeAuth.
struct xau_entry {
  unsigned short family;
  unsigned short address_length;
  char* address;
  unsigned short number_length;
  char* number;
  unsigned short name_length;
  char* name;
  unsigned short data_length;
  char* data;
};
using xau_best_auth_by_address = xau_entry* (*)(unsigned int family, unsigned int address_length,
                                                const char* address, unsigned int number_length,
                                                const char* number, int types_length,
                                                char** type_names, const int* type_lengths);
using xau_dispose_auth = void (*)(xau_entry* entry);

}  // namespace systemepc::platform::xcb

// The XCB functions the library calls, each as name (after xcb_), result and
// parameters, in the types above: the one list that tables of pointers and
// their binding are made from.
#define SYSTEMEPC_XCB_FUNCTIONS(X)                                                              \
  X(parse_display, int, (const char*, char**, int*, int*))                                      \
  X(connect, xcb_connection*, (const char*, int*))                                              \
  X(connection_has_error, int, (xcb_connection*))                                               \
  X(disconnect, void, (xcb_connection*))                                                        \
  X(flush, int, (xcb_connection*))                                                              \
  X(get_file_descriptor, int, (xcb_connection*))                                                \
  X(poll_for_reply, int, (xcb_connection*, unsigned int, void**, xcb_error**))                  \
  X(get_setup, const xcb_setup*, (xcb_connection*))                                             \
  X(setup_roots_iterator, xcb_screen_iterator, (const xcb_setup*))                              \
  X(screen_next, void, (xcb_screen_iterator*))                                                  \
  X(intern_atom, xcb_cookie, (xcb_connection*, std::uint8_t, std::uint16_t, const char*))       \
  X(get_property, xcb_cookie,                                                                   \
    (xcb_connection*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, \
     std::uint32_t))                                                                            \
  X(get_property_value, void*, (const xcb_get_property_reply*))                                 \
  X(get_property_value_length, int, (const xcb_get_property_reply*))
