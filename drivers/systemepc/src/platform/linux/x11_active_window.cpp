// Reads the active window through the XCB client library, loaded for the
// call only: the library links no X library, and a host without one simply
// gets no attachment. XCB rather than Xlib because XCB hands each request's
// error back to its caller, whereas an Xlib error (a stale window id is
// enough) goes to the process-wide handler, whose default ends the process.
#include "platform/linux/x11_active_window.h"

#include "platform/linux/glibc_bindings.h"
#include "platform/linux/xcb_protocol.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace systemepc::platform::x11 {

namespace {

using namespace xcb;

// A pointer for each function of the list (xcb_protocol.h).
struct xcb_api {
#define SYSTEMEPC_XCB_POINTER(name, result, parameters) result(*name) parameters;
  SYSTEMEPC_XCB_FUNCTIONS(SYSTEMEPC_XCB_POINTER)
#undef SYSTEMEPC_XCB_POINTER
};

// Binds every function of the list by its name, xcb_ and the entry's.
bool bind_all(void* library, xcb_api& api) noexcept {
  bool bound = true;
#define SYSTEMEPC_XCB_BIND(name, result, parameters)                                     \
  api.name = reinterpret_cast<result(*) parameters>(find_symbol(library, "xcb_" #name)); \
  bound = bound && api.name != nullptr;
  SYSTEMEPC_XCB_FUNCTIONS(SYSTEMEPC_XCB_BIND)
#undef SYSTEMEPC_XCB_BIND
  return bound;
}

// One connection for the length of a lookup.
class session {
 public:
  session(const xcb_api& api, xcb_connection* connection) noexcept
      : api_(api), connection_(connection) {}
  ~session() { api_.disconnect(connection_); }
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  std::uint32_t root(int screen_number) const noexcept {
    xcb_screen_iterator it = api_.setup_roots_iterator(api_.get_setup(connection_));
    for (int i = 0; i < screen_number && it.rem > 0; ++i) api_.screen_next(&it);
    return it.rem > 0 && it.data != nullptr ? it.data->root : 0;
  }

  xcb_cookie ask_atom(const char* name) const noexcept {
    // Only an atom that exists: a missing one means no client ever set it.
    return api_.intern_atom(connection_, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  }

  std::uint32_t atom(xcb_cookie cookie) const noexcept {
    xcb_error* error = nullptr;
    xcb_intern_atom_reply* reply = api_.intern_atom_reply(connection_, cookie, &error);
    std::free(error);
    const std::uint32_t atom = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return atom;
  }

  xcb_cookie ask_property(std::uint32_t window, std::uint32_t property, std::uint32_t type,
                          std::uint32_t longs) const noexcept {
    return api_.get_property(connection_, 0, window, property, type, 0, longs);
  }

  // The property's reply, or null on an error (an unknown window among
  // them); the caller frees it.
  xcb_get_property_reply* property(xcb_cookie cookie) const noexcept {
    xcb_error* error = nullptr;
    xcb_get_property_reply* reply = api_.get_property_reply(connection_, cookie, &error);
    std::free(error);
    return reply;
  }

  // The first 32-bit value of a property of this type, if it has one.
  bool first_long(xcb_get_property_reply* reply, std::uint32_t type,
                  std::uint32_t& value) const noexcept {
    if (reply == nullptr || reply->type != type || reply->format != 32 ||
        api_.get_property_value_length(reply) < 4) {
      return false;
    }
    std::memcpy(&value, api_.get_property_value(reply), sizeof value);
    return true;
  }

  const xcb_api& api() const noexcept { return api_; }

 private:
  const xcb_api& api_;
  xcb_connection* connection_;
};

// Whether WM_CLIENT_MACHINE, when the window has it, names this machine.
bool on_this_machine(const session& x, xcb_get_property_reply* reply) noexcept {
  if (reply == nullptr || reply->type == 0) return true;  // not set: the pid decides
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return true;
  const int length = x.api().get_property_value_length(reply);
  const std::size_t host_length = std::strlen(host);
  return reply->type == atom_string && reply->format == 8 && reply->bytes_after == 0 &&
         length >= 0 && static_cast<std::size_t>(length) == host_length &&
         std::memcmp(x.api().get_property_value(reply), host, host_length) == 0;
}

std::uint32_t lookup(const xcb_api& api) noexcept {
  int screen_number = 0;
  xcb_connection* connection = api.connect(nullptr, &screen_number);
  if (connection == nullptr) return 0;
  const session x(api, connection);  // xcb_connect's result is always disconnected
  if (api.connection_has_error(connection) != 0) return 0;

  const std::uint32_t root = x.root(screen_number);
  if (root == 0) return 0;
  const xcb_cookie active_cookie = x.ask_atom("_NET_ACTIVE_WINDOW");
  const xcb_cookie pid_cookie = x.ask_atom("_NET_WM_PID");
  const std::uint32_t net_active_window = x.atom(active_cookie);
  const std::uint32_t net_wm_pid = x.atom(pid_cookie);
  if (net_active_window == 0 || net_wm_pid == 0) return 0;

  xcb_get_property_reply* reply =
      x.property(x.ask_property(root, net_active_window, atom_window, 1));
  std::uint32_t window = 0;
  const bool has_active = x.first_long(reply, atom_window, window);
  std::free(reply);
  if (!has_active || window == 0) return 0;

  const xcb_cookie window_pid = x.ask_property(window, net_wm_pid, atom_cardinal, 1);
  const xcb_cookie machine = x.ask_property(window, atom_wm_client_machine, 0, 64);
  reply = x.property(window_pid);
  std::uint32_t pid = 0;
  const bool has_pid = x.first_long(reply, atom_cardinal, pid);
  std::free(reply);
  reply = x.property(machine);
  const bool here = on_this_machine(x, reply);
  std::free(reply);

  const bool ours = has_pid && here && pid == static_cast<std::uint32_t>(getpid());
  return ours ? window : 0;
}

}  // namespace

std::uint32_t own_active_window() noexcept {
  void* library = open_library("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return 0;
  xcb_api api{};
  const std::uint32_t window = bind_all(library, api) ? lookup(api) : 0;
  close_library(library);
  return window;
}

}  // namespace systemepc::platform::x11
