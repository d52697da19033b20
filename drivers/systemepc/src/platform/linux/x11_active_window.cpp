// Reads the active window through the XCB client library, loaded for the
// call only: the library links no X library, and a host without one simply
// gets no attachment. XCB rather than Xlib because XCB hands each request's
// error back to its caller, whereas an Xlib error (a stale window id is
// enough) goes to the process-wide handler, whose default ends the process.
//
// XCB waits for the server without a limit, in its connection setup and in
// each reply. So the display is first reached with a connection of this
// file's own, with every wait bounded: the setup request XCB would send, its
// answer, and one request's answer. Then XCB connects, and its replies are
// waited for with poll() on its descriptor, each for a bounded time too.
#include "platform/linux/x11_active_window.h"

#include "platform/linux/glibc_bindings.h"
#include "platform/linux/xcb_protocol.h"

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace systemepc::platform::x11 {

namespace {

using namespace xcb;

// How long the display may take to answer the first contact, and each
// request; and the first contact with a display found silent last time.
constexpr int answer_ms = 2000;
constexpr int silent_again_ms = 200;

// --- Time ----------------------------------------------------------------

std::int64_t now_ms() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

class deadline {
 public:
  explicit deadline(int ms) noexcept : end_(now_ms() + ms) {}
  // What is left of it for poll(), 0 once it has passed.
  int left() const noexcept {
    const std::int64_t left = end_ - now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
  }

 private:
  std::int64_t end_;
};

// Waits for the descriptor to be ready for events, until the deadline.
bool ready(int descriptor, short events, const deadline& until) noexcept {
  for (;;) {
    pollfd watched{descriptor, events, 0};
    const int polled = poll(&watched, 1, until.left());
    if (polled > 0) return true;
    if (polled == 0 || errno != EINTR) return false;
  }
}

// --- The first contact ---------------------------------------------------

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

// DISPLAY as XCB reads it, [protocol/][host]:number[.screen]: host and
// number from xcb_parse_display, the protocol (which it does not hand back)
// the text before the last '/', as XCB's connection takes it.
struct display_name {
  char protocol[16] = {};
  char host[256] = {};
  int number = 0;

  bool parse(const xcb_api& api, const char* name) noexcept {
    char* host_copy = nullptr;
    int screen = 0;
    if (api.parse_display(name, &host_copy, &number, &screen) == 0) return false;
    const std::size_t host_length = std::strlen(host_copy);
    const bool fits = host_length < sizeof host;
    if (fits) std::memcpy(host, host_copy, host_length + 1);
    std::free(host_copy);
    if (!fits) return false;
    if (const char* slash = std::strrchr(name, '/')) {
      const auto length = static_cast<std::size_t>(slash - name);
      if (length >= sizeof protocol) return false;
      std::memcpy(protocol, name, length);
    }
    return true;
  }
  bool unix_socket() const noexcept {
    return std::strcmp(protocol, "unix") == 0 ||
           (protocol[0] == '\0' && (host[0] == '\0' || std::strcmp(host, "unix") == 0));
  }
};

// A connection's socket, or why there is none.
struct connection_attempt {
  int socket;      // -1 for none
  bool timed_out;  // the address took the connect, or said nothing, too long
};

// Connects to the address; the connect itself is bounded.
connection_attempt connect_to(int family, const sockaddr* address, socklen_t length,
                              const deadline& until) noexcept {
  const int s = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return {-1, false};
  if (connect(s, address, length) == 0) return {s, false};
  bool timed_out = false;
  if (errno == EINPROGRESS || errno == EAGAIN) {
    if (ready(s, POLLOUT, until)) {
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) return {s, false};
    } else {
      timed_out = true;
    }
  }
  close(s);
  return {-1, timed_out};
}

connection_attempt connect_unix(const display_name& name, const deadline& until) noexcept {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  char path[32] = "/tmp/.X11-unix/X";
  *std::to_chars(path + 16, path + sizeof path - 1, name.number).ptr = '\0';
  const std::size_t length = std::strlen(path);
  // The abstract name first, as XCB tries it: a NUL, then the path.
  std::memcpy(address.sun_path + 1, path, length);
  const connection_attempt abstract =
      connect_to(AF_UNIX, reinterpret_cast<const sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length), until);
  if (abstract.socket >= 0 || abstract.timed_out) return abstract;
  std::memset(address.sun_path, 0, sizeof address.sun_path);
  std::memcpy(address.sun_path, path, length);
  return connect_to(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address, until);
}

connection_attempt connect_tcp(const char* host, int number, const deadline& until) noexcept {
  char port[16];
  *std::to_chars(port, port + sizeof port - 1, 6000 + number).ptr = '\0';
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host[0] != '\0' ? host : "localhost", port, &hints, &found) != 0) {
    return {-1, false};
  }
  connection_attempt attempt{-1, false};
  bool any_timed_out = false;
  for (const addrinfo* a = found; a != nullptr && attempt.socket < 0; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    attempt = connect_to(a->ai_family, a->ai_addr, a->ai_addrlen, until);
    any_timed_out = any_timed_out || attempt.timed_out;
  }
  freeaddrinfo(found);
  return {attempt.socket, attempt.socket < 0 && any_timed_out};
}

// --- Authorisation, as XCB finds it --------------------------------------

// An MIT-MAGIC-COOKIE-1 for the display, from XAUTHORITY or ~/.Xauthority,
// found by libXau's XauGetBestAuthByAddr as XCB asks it: by the family
// and address of the server's end of the connection (a Unix socket or the
// loopback standing for this machine, named by its host name) and by the
// display number. The first contact sends it as XCB would, so that a
// server or an ssh forwarding that checks it takes the contact as XCB's own.
struct cookie {
  unsigned char data[64];
  std::size_t length = 0;
};

constexpr std::uint16_t family_internet = 0;
constexpr std::uint16_t family_internet6 = 6;
constexpr std::uint16_t family_local = 256;
constexpr std::string_view cookie_name = "MIT-MAGIC-COOKIE-1";

// 127.0.0.1, which XCB takes for this machine (other 127.x addresses not).
bool loopback_v4(const unsigned char* ip) noexcept {
  return ip[0] == 127 && ip[1] == 0 && ip[2] == 0 && ip[3] == 1;
}

// The family and address libXau is asked with, for the connected socket.
struct auth_address {
  std::uint16_t family = family_local;
  unsigned char bytes[256] = {};
  std::size_t length = 0;

  explicit auth_address(int s) noexcept {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &size) == 0) {
      if (peer.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(peer);
        const auto* ip = reinterpret_cast<const unsigned char*>(&in.sin_addr);
        if (!loopback_v4(ip)) {
          set(family_internet, ip, 4);
          return;
        }
      } else if (peer.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer);
        const unsigned char* ip = in6.sin6_addr.s6_addr;
        static constexpr unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        static constexpr unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 0, 1};
        if (std::memcmp(ip, mapped, 12) == 0) {
          if (!loopback_v4(ip + 12)) {
            set(family_internet, ip + 12, 4);
            return;
          }
        } else if (std::memcmp(ip, loopback, 16) != 0) {
          set(family_internet6, ip, 16);
          return;
        }
      }
    }
    char host[sizeof bytes] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
      set(family_local, reinterpret_cast<const unsigned char*>(host), std::strlen(host));
    }
  }
  void set(std::uint16_t f, const unsigned char* address, std::size_t size) noexcept {
    family = f;
    std::memcpy(bytes, address, size);
    length = size;
  }
};

// libXau's two calls, from the copy that libxcb brought in.
struct xau_api {
  xau_best_auth_by_address best_auth = nullptr;
  xau_dispose_auth dispose = nullptr;
};

xau_api bind_xau(void* library) noexcept {
  xau_api api;
  if (library == nullptr) return api;
  api.best_auth =
      reinterpret_cast<xau_best_auth_by_address>(find_symbol(library, "XauGetBestAuthByAddr"));
  api.dispose = reinterpret_cast<xau_dispose_auth>(find_symbol(library, "XauDisposeAuth"));
  if (api.best_auth == nullptr || api.dispose == nullptr) return {};
  return api;
}

cookie find_cookie(const xau_api& xau, int s, int display_number) noexcept {
  cookie found;
  if (xau.best_auth == nullptr) return found;
  const auth_address wanted(s);
  char number[16];
  const auto number_length = static_cast<unsigned int>(
      std::to_chars(number, number + sizeof number, display_number).ptr - number);
  char name[cookie_name.size() + 1];
  std::memcpy(name, cookie_name.data(), cookie_name.size());
  name[cookie_name.size()] = '\0';
  char* names[1] = {name};
  const int name_lengths[1] = {static_cast<int>(cookie_name.size())};
  xau_entry* const entry = xau.best_auth(wanted.family, static_cast<unsigned int>(wanted.length),
                                         reinterpret_cast<const char*>(wanted.bytes), number_length,
                                         number, 1, names, name_lengths);
  if (entry == nullptr) return found;
  if (entry->data_length <= sizeof found.data && entry->data != nullptr) {
    std::memcpy(found.data, entry->data, entry->data_length);
    found.length = entry->data_length;
  }
  xau.dispose(entry);
  return found;
}

// --- Talking to the server -----------------------------------------------

enum class transfer { done, timed_out, failed };

transfer send_all(int s, const unsigned char* bytes, std::size_t size,
                  const deadline& until) noexcept {
  for (std::size_t sent = 0; sent < size;) {
    if (!ready(s, POLLOUT, until)) return transfer::timed_out;
    const ssize_t written = send(s, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (written > 0) sent += static_cast<std::size_t>(written);
    if (written < 0 && errno != EINTR && errno != EAGAIN) return transfer::failed;
  }
  return transfer::done;
}

// Receives exactly size bytes into bytes, or drops them when bytes is null.
transfer receive(int s, unsigned char* bytes, std::size_t size, const deadline& until) noexcept {
  unsigned char dropped[512];
  for (std::size_t got = 0; got < size;) {
    if (!ready(s, POLLIN, until)) return transfer::timed_out;
    const std::size_t wanted = bytes != nullptr              ? size - got
                               : size - got < sizeof dropped ? size - got
                                                             : sizeof dropped;
    const ssize_t n = recv(s, bytes != nullptr ? bytes + got : dropped, wanted, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return transfer::failed;
  }
  return transfer::done;
}

enum class contact { answered, silent, unreachable };

contact contact_of(transfer t) noexcept {
  return t == transfer::timed_out ? contact::silent : contact::unreachable;
}

// The exchange on a connected socket: the setup request, as XCB sends it,
// and its answer; once the server has accepted the connection, one request
// that it answers (GetInputFocus), so that a server that stops after the
// setup is found too. A refusal is an answer: the server is alive.
contact exchange(const xau_api& xau, int s, int display_number, const deadline& until) noexcept {
  const cookie authorisation = find_cookie(xau, s, display_number);
  const std::uint16_t one = 1;
  const bool little_endian = *reinterpret_cast<const unsigned char*>(&one) == 1;
  unsigned char request[12 + 20 + 64] = {};
  request[0] = little_endian ? 'l' : 'B';
  const std::uint16_t header[5] = {
      11, 0,  // protocol 11.0
      static_cast<std::uint16_t>(authorisation.length != 0 ? cookie_name.size() : 0),
      static_cast<std::uint16_t>(authorisation.length), 0};
  std::memcpy(request + 2, header, sizeof header);
  std::size_t size = 12;
  if (authorisation.length != 0) {
    std::memcpy(request + size, cookie_name.data(), cookie_name.size());
    size += (cookie_name.size() + 3) & ~std::size_t{3};
    std::memcpy(request + size, authorisation.data, authorisation.length);
    size += (authorisation.length + 3) & ~std::size_t{3};
  }
  if (const transfer t = send_all(s, request, size, until); t != transfer::done) {
    return contact_of(t);
  }
  unsigned char answer[8];
  if (const transfer t = receive(s, answer, sizeof answer, until); t != transfer::done) {
    return contact_of(t);
  }
  if (answer[0] != 1) return contact::answered;  // refused, or more authentication asked
  std::uint16_t units = 0;
  std::memcpy(&units, answer + 6, sizeof units);
  if (const transfer t = receive(s, nullptr, std::size_t{units} * 4, until); t != transfer::done) {
    return contact_of(t);
  }
  // GetInputFocus: opcode 43, one unit long; its reply is 32 bytes.
  const unsigned char focus[4] = {43, 0, 1, 0};
  const unsigned char focus_big_endian[4] = {43, 0, 0, 1};
  if (const transfer t = send_all(s, little_endian ? focus : focus_big_endian, 4, until);
      t != transfer::done) {
    return contact_of(t);
  }
  unsigned char reply[32];
  const transfer t = receive(s, reply, sizeof reply, until);
  return t == transfer::done ? contact::answered : contact_of(t);
}

// Connects as XCB would and makes the exchange above, every wait within
// wait_ms.
contact first_contact(const xcb_api& xcb, const xau_api& xau, const char* display,
                      int wait_ms) noexcept {
  display_name name;
  if (!name.parse(xcb, display)) return contact::unreachable;  // XCB would refuse it too
  const deadline until(wait_ms);
  connection_attempt attempt{-1, false};
  if (name.unix_socket()) {
    attempt = connect_unix(name, until);
    if (attempt.socket < 0 && !attempt.timed_out && name.protocol[0] == '\0' &&
        name.host[0] == '\0') {
      attempt = connect_tcp("", name.number, until);
    }
  } else if (name.protocol[0] == '\0' || std::strncmp(name.protocol, "tcp", 3) == 0 ||
             std::strncmp(name.protocol, "inet", 4) == 0) {
    attempt = connect_tcp(name.host, name.number, until);
  }
  if (attempt.socket < 0) return attempt.timed_out ? contact::silent : contact::unreachable;
  const contact result = exchange(xau, attempt.socket, name.number, until);
  close(attempt.socket);
  return result;
}

// The display found silent last, as a hash of its name (0: none), so that
// a host asking again does not wait the whole time again.
std::atomic<std::uint32_t> silent_display{0};

std::uint32_t name_hash(const char* name) noexcept {
  std::uint32_t hash = 2166136261u;
  for (; *name != '\0'; ++name) hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
  return hash != 0 ? hash : 1;
}

// --- XCB -----------------------------------------------------------------

// One connection for the length of a lookup. Once a reply fails to come in
// time the connection counts as silent, and every later reply is none.
class session {
 public:
  session(const xcb_api& api, xcb_connection* connection, int reply_ms) noexcept
      : api_(api), connection_(connection), reply_ms_(reply_ms) {}
  ~session() { api_.disconnect(connection_); }
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  bool silent() const noexcept { return silent_; }

  std::uint32_t root(int screen_number) const noexcept {
    xcb_screen_iterator it = api_.setup_roots_iterator(api_.get_setup(connection_));
    for (int i = 0; i < screen_number && it.rem > 0; ++i) api_.screen_next(&it);
    return it.rem > 0 && it.data != nullptr ? it.data->root : 0;
  }

  xcb_cookie ask_atom(const char* name) const noexcept {
    // Only an atom that exists: a missing one means no client ever set it.
    return api_.intern_atom(connection_, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  }

  std::uint32_t atom(xcb_cookie cookie) noexcept {
    auto* reply = static_cast<xcb_intern_atom_reply*>(wait_for(cookie));
    const std::uint32_t atom = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return atom;
  }

  xcb_cookie ask_property(std::uint32_t window, std::uint32_t property, std::uint32_t type,
                          std::uint32_t longs) const noexcept {
    return api_.get_property(connection_, 0, window, property, type, 0, longs);
  }

  // The property's reply, or null on an error (an unknown window among
  // them) or silence; the caller frees it.
  xcb_get_property_reply* property(xcb_cookie cookie) noexcept {
    return static_cast<xcb_get_property_reply*>(wait_for(cookie));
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
  // The reply to a request, or null for an error or no reply in time.
  void* wait_for(xcb_cookie cookie) noexcept {
    if (silent_) return nullptr;
    api_.flush(connection_);
    const int descriptor = api_.get_file_descriptor(connection_);
    const deadline until(reply_ms_);
    for (;;) {
      void* reply = nullptr;
      xcb_error* error = nullptr;
      if (api_.poll_for_reply(connection_, cookie.sequence, &reply, &error) != 0) {
        std::free(error);
        return reply;
      }
      if (api_.connection_has_error(connection_) != 0) return nullptr;
      if (!ready(descriptor, POLLIN, until)) {
        silent_ = true;
        return nullptr;
      }
    }
  }

  const xcb_api& api_;
  xcb_connection* connection_;
  int reply_ms_;
  bool silent_ = false;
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

std::uint32_t lookup(session& x, int screen_number) noexcept {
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

// XCB's connection and the lookup, once the display has answered.
host_window look_up(const xcb_api& api, const char* display, int wait_ms,
                    std::uint32_t hash) noexcept {
  int screen_number = 0;
  xcb_connection* connection = api.connect(display, &screen_number);
  if (connection == nullptr) return {0, false};
  session x(api, connection, wait_ms);  // xcb_connect's result is always disconnected
  if (api.connection_has_error(connection) != 0) return {0, false};
  const std::uint32_t window = lookup(x, screen_number);
  if (x.silent()) {
    silent_display.store(hash, std::memory_order_relaxed);
    return {0, true};
  }
  return {window, false};
}

}  // namespace

host_window own_active_window() noexcept {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') return {0, false};
  // Without libxcb no X program could show a box either (they all reach the
  // display through it): there is nothing to wait for.
  void* library = open_library("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return {0, false};
  xcb_api api{};
  if (!bind_all(library, api)) {
    close_library(library);
    return {0, false};
  }
  // libXau came in with libxcb; without it the first contact carries no
  // cookie.
  void* authority = open_library("libXau.so.6", RTLD_LAZY | RTLD_LOCAL);
  const xau_api xau = bind_xau(authority);
  const std::uint32_t hash = name_hash(display);
  const bool silent_before = silent_display.load(std::memory_order_relaxed) == hash;
  host_window found{0, false};
  switch (first_contact(api, xau, display, silent_before ? silent_again_ms : answer_ms)) {
    case contact::silent:
      silent_display.store(hash, std::memory_order_relaxed);
      found = {0, true};
      break;
    case contact::unreachable:
      break;  // XCB would fail at once too; the programs as well
    case contact::answered:
      // Alive again: its replies, and its next first contact, get the
      // whole wait.
      if (silent_before) silent_display.store(0, std::memory_order_relaxed);
      found = look_up(api, display, answer_ms, hash);
      break;
  }
  if (authority != nullptr) close_library(authority);
  close_library(library);
  return found;
}

}  // namespace systemepc::platform::x11
