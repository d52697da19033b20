/*
 * Gives tests a scripted X client and two kinds of X server to point it or the library at. The
 * client loads XCB with dlopen, fills a table of function pointers and sends its requests through
 * that table; a request that changes the display ends in a round trip, so other connections see
 * the change once the call returns. One server is an Xvfb child process that reports its own
 * display number through a pipe. The other is a thread that accepts connections, records what they
 * send at setup and then stays quiet, with a mutex guarding the data it shares with the test.
 */
#include "x11_display.h"

#include "platform/linux/xcb_protocol.h"

#include <dlfcn.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace systemepc::testing {

namespace {

using namespace std::chrono_literals;

// The XCB types the library does not use itself, as the protocol lays them
// out; the others, and the atoms, are the library's own.
using namespace platform::xcb;
// The generic shape in which poll_for_event hands over events. Just response_type is read through
// it; a selection answer is then copied into xcb_selection_notify, which is shorter (24 bytes
// against 36), so the copy stays inside the event.
struct xcb_event {
  std::uint8_t response_type;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t pad[7];
  std::uint32_t full_sequence;
};
struct xcb_selection_notify {
  std::uint8_t response_type;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t time;
  std::uint32_t requestor;
  std::uint32_t selection;
  std::uint32_t target;
  std::uint32_t property;
};
// Sent as raw bytes by close(), so the layout must stay at the 32 bytes of a wire event: 1 + 1 + 2
// + 4 + 4 + 20.
struct xcb_client_message {
  std::uint8_t response_type;
  std::uint8_t format;
  std::uint16_t sequence;
  std::uint32_t window;
  std::uint32_t type;
  std::uint32_t data32[5];
};
// The fixed part of the reply. The child windows lie behind it in the same allocation, so they are
// reached through query_tree_children and are valid only until the reply is freed.
struct xcb_query_tree_reply {
  std::uint8_t response_type;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint32_t root;
  std::uint32_t parent;
  std::uint16_t children_len;
  std::uint8_t pad1[14];
};
struct xcb_get_geometry_reply {
  std::uint8_t response_type;
  std::uint8_t depth;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint32_t root;
  std::int16_t x;
  std::int16_t y;
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t border_width;
  std::uint8_t pad0[2];
};
struct xcb_get_selection_owner_reply {
  std::uint8_t response_type;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint32_t owner;
};

constexpr std::uint8_t selection_notify = 31;
constexpr std::uint8_t client_message = 33;
constexpr std::uint16_t input_output = 1;
constexpr std::uint8_t replace = 0;

}  // namespace

// The XCB functions the tests call besides the library's list
// (xcb_protocol.h), in the same form.
#define SYSTEMEPC_TEST_XCB_FUNCTIONS(X)                                                           \
  X(generate_id, std::uint32_t, (xcb_connection*))                                                \
  X(intern_atom_reply, xcb_intern_atom_reply*, (xcb_connection*, xcb_cookie, xcb_error**))        \
  X(get_property_reply, xcb_get_property_reply*, (xcb_connection*, xcb_cookie, xcb_error**))      \
  X(create_window, xcb_cookie,                                                                    \
    (xcb_connection*, std::uint8_t, std::uint32_t, std::uint32_t, std::int16_t, std::int16_t,     \
     std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t,    \
     const void*))                                                                                \
  X(destroy_window, xcb_cookie, (xcb_connection*, std::uint32_t))                                 \
  X(change_property, xcb_cookie,                                                                  \
    (xcb_connection*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t,    \
     std::uint32_t, const void*))                                                                 \
  X(delete_property, xcb_cookie, (xcb_connection*, std::uint32_t, std::uint32_t))                 \
  X(query_tree, xcb_cookie, (xcb_connection*, std::uint32_t))                                     \
  X(query_tree_reply, xcb_query_tree_reply*, (xcb_connection*, xcb_cookie, xcb_error**))          \
  X(query_tree_children, std::uint32_t*, (const xcb_query_tree_reply*))                           \
  X(query_tree_children_length, int, (const xcb_query_tree_reply*))                               \
  X(get_geometry, xcb_cookie, (xcb_connection*, std::uint32_t))                                   \
  X(get_geometry_reply, xcb_get_geometry_reply*, (xcb_connection*, xcb_cookie, xcb_error**))      \
  X(send_event, xcb_cookie,                                                                       \
    (xcb_connection*, std::uint8_t, std::uint32_t, std::uint32_t, const char*))                   \
  X(set_selection_owner, xcb_cookie,                                                              \
    (xcb_connection*, std::uint32_t, std::uint32_t, std::uint32_t))                               \
  X(get_selection_owner, xcb_cookie, (xcb_connection*, std::uint32_t))                            \
  X(get_selection_owner_reply, xcb_get_selection_owner_reply*,                                    \
    (xcb_connection*, xcb_cookie, xcb_error**))                                                   \
  X(convert_selection, xcb_cookie,                                                                \
    (xcb_connection*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)) \
  X(poll_for_event, xcb_event*, (xcb_connection*))                                                \
  X(get_input_focus, xcb_cookie, (xcb_connection*))                                               \
  X(get_input_focus_reply, void*, (xcb_connection*, xcb_cookie, xcb_error**))

// Both lists: the library's and the tests' own.
#define SYSTEMEPC_TEST_XCB_ALL(X) SYSTEMEPC_XCB_FUNCTIONS(X) SYSTEMEPC_TEST_XCB_FUNCTIONS(X)

// One pointer per entry of the two function lists. The same lists drive the binding in bind_all,
// so adding a line to a list both declares the pointer and makes the function required. For
// generate_id this yields a member std::uint32_t (*generate_id)(xcb_connection*).
struct x11_display::functions {
#define SYSTEMEPC_TEST_XCB_POINTER(name, result, parameters) result(*name) parameters = nullptr;
  SYSTEMEPC_TEST_XCB_ALL(SYSTEMEPC_TEST_XCB_POINTER)
#undef SYSTEMEPC_TEST_XCB_POINTER
};

namespace {

// Binds the list; the name of the first function missing, or empty.
std::string bind_all(void* library, x11_display::functions& f) {
// For generate_id this looks up "xcb_generate_id". The return sits inside the expansion, so
// binding stops at the first missing symbol and leaves the later pointers null; a table that
// failed to bind must not be called through.
#define SYSTEMEPC_TEST_XCB_BIND(name, result, parameters)                        \
  f.name = reinterpret_cast<result(*) parameters>(dlsym(library, "xcb_" #name)); \
  if (f.name == nullptr) return "xcb_" #name;
  SYSTEMEPC_TEST_XCB_ALL(SYSTEMEPC_TEST_XCB_BIND)
#undef SYSTEMEPC_TEST_XCB_BIND
  return {};
}

// A reply of XCB's, freed with free().
template <typename T>
struct reply {
  // Null when the request failed or the connection broke, so callers test the object before using
  // the arrow. Copying is deleted because two owners would free the same block twice.
  T* value;
  explicit reply(T* v) : value(v) {}
  ~reply() { std::free(value); }
  reply(const reply&) = delete;
  reply& operator=(const reply&) = delete;
  T* operator->() const { return value; }
  explicit operator bool() const { return value != nullptr; }
};

// Drops an XCB error reply.
struct error_sink {
  // XCB stores an allocated error through slot() when a request fails, and the destructor frees
  // it. Callers notice the failure by the null reply, not by looking here.
  xcb_error* error = nullptr;
  ~error_sink() { std::free(error); }
  xcb_error** slot() { return &error; }
};

}  // namespace

#undef SYSTEMEPC_TEST_XCB_ALL
#undef SYSTEMEPC_TEST_XCB_FUNCTIONS

// Builds the object step by step and returns early on failure; the destructor then undoes just the
// steps that were reached, since library_ and connection_ start out null. The functions must be
// bound before connecting, and root_ must be known before create_window, which uses it as the
// parent.
std::unique_ptr<x11_display> x11_display::open(const std::string& name, std::string& why) {
  std::unique_ptr<x11_display> d(new x11_display);
  d->library_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (d->library_ == nullptr) {
    why = "no libxcb.so.1";
    return nullptr;
  }
  d->xcb_ = std::make_unique<functions>();
  if (const std::string missing = bind_all(d->library_, *d->xcb_); !missing.empty()) {
    why = "libxcb has no " + missing;
    return nullptr;
  }
  int screen = 0;
  // XCB also sets screen from the name: ":99.1" gives 1, and ":99" gives 0.
  d->connection_ = d->xcb_->connect(name.c_str(), &screen);
  // XCB reports a failed connection through an object in an error state, so a pointer that is not
  // null proves nothing yet. That object still has to be disconnected, which the destructor does.
  const int error = d->connection_ != nullptr ? d->xcb_->connection_has_error(d->connection_) : -1;
  if (error != 0) {
    why = "cannot open display " + name + " (XCB error " + std::to_string(error) + ")";
    return nullptr;
  }
  // Screens can only be reached by stepping through them. For screen 1 the loop advances once; if
  // the server has fewer screens, rem reaches 0 and the check below reports it.
  xcb_screen_iterator it = d->xcb_->setup_roots_iterator(d->xcb_->get_setup(d->connection_));
  for (int i = 0; i < screen && it.rem > 0; ++i) d->xcb_->screen_next(&it);
  if (it.rem <= 0 || it.data == nullptr) {
    why = "display " + name + " has no screen " + std::to_string(screen);
    return nullptr;
  }
  d->root_ = it.data->root;
  d->own_ = d->create_window();
  return d;
}

// The order matters: disconnect is code inside the library, so the library can be unloaded only
// afterwards. A connection exists only if the table was bound, so xcb_ is valid whenever the first
// line uses it.
x11_display::~x11_display() {
  if (connection_ != nullptr) xcb_->disconnect(connection_);
  if (library_ != nullptr) dlclose(library_);
}

x11_display::window x11_display::root() const { return root_; }

// The 0 is only_if_exists, so an unknown name is created instead of giving no atom. Each call
// costs a round trip, and nothing is cached. The length travels in 16 bits, so a name must stay
// below 65536 bytes. Returns 0 if the request fails.
x11_display::atom x11_display::intern(const std::string& name) {
  error_sink error;
  reply<xcb_intern_atom_reply> r(xcb_->intern_atom_reply(
      connection_,
      xcb_->intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
      error.slot()));
  return r ? r->atom : 0;
}

// The server handles one connection's requests in order, so the reply to a harmless query proves
// that the earlier ones are done. Pending events are then thrown away whatever their kind. Code
// that waits for an event must therefore not call this, or a method that ends in it, between its
// request and the answer.
void x11_display::sync() {
  error_sink error;
  std::free(
      xcb_->get_input_focus_reply(connection_, xcb_->get_input_focus(connection_), error.slot()));
  // Errors of requests without replies arrive as events: nothing to do with them.
  while (xcb_event* event = xcb_->poll_for_event(connection_)) std::free(event);
}

// The client picks the id itself and the server answers nothing, hence the sync: on return the
// window exists for other connections too. The zeros for depth and visual copy the parent's, and
// no attributes are passed. A rejected request goes unreported, and the id is returned all the
// same.
x11_display::window x11_display::create_window() {
  const window w = xcb_->generate_id(connection_);
  xcb_->create_window(connection_, 0, w, root_, 0, 0, 50, 50, 0, input_output, 0, 0, nullptr);
  sync();
  return w;
}

void x11_display::destroy_window(window w) {
  xcb_->destroy_window(connection_, w);
  sync();
}

// Replaces any earlier value and type. The count is in units of format bits, not bytes: one
// CARDINAL is format 32 with 1 item, and a five-byte string is format 8 with 5 items. With format
// 32 the data must be an array of 32-bit values.
void x11_display::set_property(window w, atom name, atom type, int format, const void* data,
                               std::uint32_t items) {
  xcb_->change_property(connection_, replace, w, name, type, static_cast<std::uint8_t>(format),
                        items, data);
  sync();
}

void x11_display::set_cardinal(window w, atom name, std::uint32_t value) {
  set_property(w, name, atom_cardinal, 32, &value, 1);
}

// The bytes go out unconverted under type STRING, which title() reads back as Latin-1. An empty
// string still creates the property, with no items, which differs from deleting it.
void x11_display::set_string(window w, atom name, const std::string& bytes) {
  set_property(w, name, atom_string, 8, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void x11_display::delete_property(window w, atom name) {
  xcb_->delete_property(connection_, w, name);
  sync();
}

// Accepts a property of whatever type and leaves the check to the caller. The length limit counts
// 4-byte units, so up to 65536 * 4 = 262144 bytes are returned and a longer value is cut there.
std::optional<x11_display::property> x11_display::get_property(window w, atom name) {
  error_sink error;
  reply<xcb_get_property_reply> r(xcb_->get_property_reply(
      connection_, xcb_->get_property(connection_, 0, w, name, 0, 0, 1 << 16), error.slot()));
  // A property that does not exist still gets a reply, with type 0; a window that is gone gives no
  // reply. Both come back as nullopt. A property that exists but is empty gives an object with
  // empty bytes.
  if (!r || r->type == 0) return std::nullopt;
  const int length = xcb_->get_property_value_length(r.value);
  const auto* bytes = static_cast<const char*>(xcb_->get_property_value(r.value));
  return property{r->type, r->format, std::string(bytes, bytes + (length > 0 ? length : 0))};
}

void x11_display::set_pid(window w, std::uint32_t pid) {
  set_cardinal(w, intern("_NET_WM_PID"), pid);
}

// Writes the root property directly, the way a window manager would announce it. Focus and
// stacking do not change.
void x11_display::make_active(window w) {
  set_property(root_, intern("_NET_ACTIVE_WINDOW"), atom_window, 32, &w, 1);
}

void x11_display::clear_active() { delete_property(root_, intern("_NET_ACTIVE_WINDOW")); }

// Latin-1 codes equal the first 256 Unicode code points, so a byte from 0x80 up becomes two bytes:
// the top two bits go into the first and the low six into the second. For example 0xE9 gives 0xC0
// | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string latin1_to_utf8(const std::string& latin1) {
  std::string utf8;
  for (const unsigned char c : latin1) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// The fallback depends on _NET_WM_NAME being absent, not empty: an empty one still hides WM_NAME.
// Decoding goes by the type actually found, whichever property it came from. A window with neither
// property gives an empty string, just like one whose title is empty.
std::string x11_display::title(window w) {
  const atom utf8 = intern("UTF8_STRING");
  std::optional<property> name = get_property(w, intern("_NET_WM_NAME"));
  if (!name) name = get_property(w, atom_wm_name);
  if (!name) return {};
  if (name->type == utf8) return name->bytes;
  if (name->type == atom_string) return latin1_to_utf8(name->bytes);
  // An unexpected type gives a visible placeholder, so a failing comparison shows the type's atom
  // number instead of an empty title.
  return "<title of type " + std::to_string(name->type) + ">";
}

// A window destroyed in the meantime gives an empty list, which lets find_by_title walk a tree
// that changes under it. The ids are copied out before the reply that holds them is freed.
std::vector<x11_display::window> x11_display::children(window w) {
  error_sink error;
  reply<xcb_query_tree_reply> r(
      xcb_->query_tree_reply(connection_, xcb_->query_tree(connection_, w), error.slot()));
  if (!r) return {};
  const std::uint32_t* first = xcb_->query_tree_children(r.value);
  return std::vector<window>(first, first + xcb_->query_tree_children_length(r.value));
}

std::optional<x11_display::geometry> x11_display::geometry_of(window w) {
  error_sink error;
  reply<xcb_get_geometry_reply> r(
      xcb_->get_geometry_reply(connection_, xcb_->get_geometry(connection_, w), error.slot()));
  if (!r) return std::nullopt;
  return geometry{r->x, r->y, r->width, r->height};
}

// Walks the tree depth first with an explicit stack; the root itself is not compared. The last
// child pushed is visited first, so results come in reverse of the server's child order. Each
// window costs several round trips, and one that vanishes during the walk just has no title and no
// children.
std::vector<x11_display::window> x11_display::find_by_title(const std::string& utf8_title) {
  std::vector<window> found;
  std::vector<window> pending = children(root_);
  while (!pending.empty()) {
    const window w = pending.back();
    pending.pop_back();
    if (title(w) == utf8_title) found.push_back(w);
    for (const window child : children(w)) pending.push_back(child);
  }
  return found;
}

// Polls, because nothing here subscribes to window events. The search comes before the deadline
// check, so a timeout of 0 still looks once. The deadline is tested between searches, so the call
// can overrun it by a 50 ms sleep plus one search.
std::optional<x11_display::window> x11_display::wait_for_title(const std::string& utf8_title,
                                                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const std::vector<window> found = find_by_title(utf8_title); !found.empty()) {
      return found.front();
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
}

// Posts a request that the window's owner may act on later or ignore, so the window can still
// exist on return. To see it go, poll for it afterwards.
void x11_display::close(window w) {
  xcb_client_message message{};
  message.response_type = client_message;
  message.format = 32;
  message.window = w;
  message.type = intern("WM_PROTOCOLS");
  message.data32[0] = intern("WM_DELETE_WINDOW");
  message.data32[1] = 0;  // CurrentTime
  static_assert(sizeof message == 32);
  // With an event mask of 0 the server delivers the event to the client that created the window,
  // whatever events that client selected.
  xcb_->send_event(connection_, 0, w, 0, reinterpret_cast<const char*>(&message));
  sync();
}

// The count is of windows found and asked, not of windows already gone. The search finishes before
// the first request, so closing one window does not disturb the walk.
int x11_display::close_titled(const std::string& utf8_title) {
  const std::vector<window> found = find_by_title(utf8_title);
  for (const window w : found) close(w);
  return static_cast<int>(found.size());
}

// Owner 0 leaves the selection without an owner, and time 0 stands for the current time.
void x11_display::clear_primary() {
  xcb_->set_selection_owner(connection_, 0, atom_primary, 0);
  sync();
}

// Returns 0 both when nobody owns the selection and when the query fails.
x11_display::window x11_display::primary_owner() {
  error_sink error;
  reply<xcb_get_selection_owner_reply> r(xcb_->get_selection_owner_reply(
      connection_, xcb_->get_selection_owner(connection_, atom_primary), error.slot()));
  return r ? r->owner : 0;
}

// Asks the owner to store the text as a property on own_ and then waits for the notification that
// it has done so. Both atoms are interned beforehand, and only a flush follows the request: a sync
// here could discard the very answer being waited for. With no owner, the server itself answers
// with a refusal, so that case need not run into the timeout.
std::optional<std::string> x11_display::primary_text(std::chrono::milliseconds timeout) {
  const atom target = intern("UTF8_STRING");
  const atom into = intern("SYSTEMEPC_TEST_SELECTION");
  xcb_->convert_selection(connection_, own_, atom_primary, target, into, 0);
  xcb_->flush(connection_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    xcb_event* event = xcb_->poll_for_event(connection_);
    if (event == nullptr) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    xcb_selection_notify notify{};
    // The top bit of the type marks an event sent by another client, which is how a selection
    // owner answers, so it is masked off: 31 + 128 = 159 becomes 31 again.
    const bool answered = (event->response_type & 0x7F) == selection_notify;
    if (answered) std::memcpy(&notify, event, sizeof notify);
    std::free(event);
    if (!answered) continue;
    if (notify.property == 0) return std::nullopt;  // the owner refused
    // The property is read before it is deleted, and deleted even when the read gave nothing, so a
    // later call does not find old text. The sync inside delete_property is harmless now that the
    // answer has arrived.
    std::optional<property> text = get_property(own_, into);
    delete_property(own_, into);
    if (!text) return std::nullopt;
    return text->bytes;
  }
  return std::nullopt;
}

// --- Xvfb ------------------------------------------------------------------

std::unique_ptr<x11_server> x11_server::start(const std::vector<std::string>& screens,
                                              std::string& why) {
  // A plain pipe, without close-on-exec: Xvfb must inherit the write end, whose number it gets on
  // its command line. The child closes the read end through the spawn actions.
  int ready[2];
  if (pipe(ready) != 0) {
    why = "no pipe";
    return nullptr;
  }
  // Xvfb writes the display number it took to the descriptor, once it
  // accepts connections.
  std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-nolisten",
                                        "tcp"};
  for (std::size_t i = 0; i < screens.size(); ++i) {
    arguments.insert(arguments.end(), {"-screen", std::to_string(i), screens[i]});
  }
  // These pointers refer into the strings of arguments, so that vector must be complete before
  // this point and stay untouched until the spawn. The list has to end in a null pointer.
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::unique_ptr<x11_server> server(new x11_server);
  pid_t pid = -1;
  const int failure = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its own write end, so that if Xvfb exits early the read below sees end of
  // file instead of waiting for the full timeout.
  close(ready[1]);
  if (failure != 0) {
    close(ready[0]);
    why = "no Xvfb to start";
    return nullptr;
  }
  // From here on the object owns the process: the early return below destroys it, which stops and
  // reaps Xvfb.
  server->pid_ = pid;
  std::string number;
  for (;;) {
    pollfd watched{ready[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time up to the newline, so "99\n" gives "99". The 10 s limit applies to
    // each wait for a byte. A timeout, an error or end of file also ends the loop, and an empty
    // number then means failure.
    if (poll(&watched, 1, 10000) != 1 || read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    why = "Xvfb did not start within 10 s";
    return nullptr;
  }
  server->display_ = ':';
  server->display_ += number;
  return server;
}

x11_server::~x11_server() {
  // Without a started child pid_ is -1, and kill with -1 would signal every process the caller is
  // allowed to signal. The waitpid below blocks until Xvfb has ended, so no zombie is left.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// --- A silent display --------------------------------------------------------

namespace {

// A listening socket on the address, or -1.
int listening(int family, const sockaddr* address, socklen_t length) {
  const int s = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s >= 0 && bind(s, address, length) == 0 && listen(s, 16) == 0) return s;
  if (s >= 0) close(s);
  return -1;
}

}  // namespace

std::unique_ptr<silent_x11_server> silent_x11_server::start(silence when, std::string& why) {
  // The library's first contact takes the display's name and cookie from
  // the X client libraries it loads at run time: without them here (a
  // cross build run under an emulator), it never reaches this server.
  for (const char* library : {"libxcb.so.1", "libXau.so.6"}) {
    // Just a test that the library loads, so the handle is released at once.
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      why = std::string(library) + " cannot be loaded here";
      return nullptr;
    }
    dlclose(handle);
  }
  std::unique_ptr<silent_x11_server> server(new silent_x11_server(when));
  // Claims the first number for which both sockets can be had; setting listener_ is what ends the
  // loop. Number 600, for example, means TCP port 6600.
  for (int number = 600; number < 700 && server->listener_ < 0; ++number) {
    std::string path = "/tmp/.X11-unix/X";
    path += std::to_string(number);
    if (access(path.c_str(), F_OK) == 0) continue;  // a real server's
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    std::memcpy(local.sun_path + 1, path.data(), path.size());  // abstract: a NUL first
    // An abstract name is as long as the address length says, with no terminator, so the length
    // must be exact or clients would look for another name. "/tmp/.X11-unix/X600" has 19 bytes,
    // which gives 2 + 1 + 19 = 22.
    const int unix_socket =
        listening(AF_UNIX, reinterpret_cast<const sockaddr*>(&local),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size()));
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int tcp_socket =
        unix_socket < 0
            ? -1
            : listening(AF_INET, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback);
    if (tcp_socket < 0) {
      // A number counts only with both sockets, so the Unix one is released again when the TCP
      // port is taken.
      if (unix_socket >= 0) close(unix_socket);
      continue;
    }
    server->listener_ = unix_socket;
    server->tcp_listener_ = tcp_socket;
    server->display_ = ':';
    server->display_ += std::to_string(number);
  }
  if (server->listener_ < 0 || pipe2(server->wake_, O_CLOEXEC) != 0) {
    why = "no free display number from :600 to :699";
    return nullptr;
  }
  // Started last, because serve() reads the listeners and the wake pipe without the lock. The
  // plain pointer stays valid: the object lives on the heap and its destructor joins the thread.
  server->server_ = std::thread([s = server.get()] { s->serve(); });
  return server;
}

// The thread is stopped before anything is closed: it could otherwise add a client after hang_up()
// or poll a descriptor that is already closed. After a failed start there is no thread, and
// descriptors still at -1 are skipped.
silent_x11_server::~silent_x11_server() {
  if (server_.joinable()) {
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &stop, 1);
    server_.join();
  }
  hang_up();
  for (const int fd : {listener_, tcp_listener_, wake_[0], wake_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void silent_x11_server::hang_up() {
  const std::lock_guard hold(lock_);
  for (const int client : clients_) close(client);
  clients_.clear();
}

// Returns a copy made under the lock, since the thread may append at any time. A connection is
// counted before its setup request is read, so connections() can run ahead of this list.
std::vector<std::pair<std::string, std::string>> silent_x11_server::authorisations() {
  const std::lock_guard hold(lock_);
  return authorisations_;
}

// Handles one connection at a time, setup included, so a client that sends its request slowly
// delays the others and also the reaction to the wake pipe.
void silent_x11_server::serve() {
  for (;;) {
    pollfd watched[3] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {tcp_listener_, POLLIN, 0}};
    // A failed poll, such as one interrupted by a signal, is simply repeated.
    if (poll(watched, 3, -1) < 0) continue;
    if (watched[0].revents != 0) return;
    for (const pollfd& w : {watched[1], watched[2]}) {
      if (w.revents == 0) continue;
      const int client = accept4(w.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      if (w.fd == tcp_listener_) ++tcp_connections_;
      if (read_setup(client)) {
        // Refusal takes precedence over the silence chosen at the start, and is looked up anew for
        // each connection. With from_the_start and no refusal, the request is read and nothing is
        // sent.
        if (refusing_) {
          refuse_setup(client);
        } else if (when_ == silence::after_the_setup) {
          answer_setup(client);
        }
      }
      // The descriptor is kept open whatever happened above, even after a failed read: closing it
      // would tell the client that the display is gone, where silence is wanted. The lock is taken
      // only now, so waits on a client do not block the test's calls.
      const std::lock_guard hold(lock_);
      clients_.push_back(client);
    }
  }
}

// Reads the client's setup request (waiting 2 s at most for each part) and
// records its authorisation.
bool silent_x11_server::read_setup(int client) {
  // Loops because a stream socket may deliver a part in pieces. A size of 0 succeeds without
  // reading, so a request without authorisation is recorded as two empty strings.
  auto read_exactly = [client](std::string& into, std::size_t size) {
    into.resize(size);
    for (std::size_t got = 0; got < size;) {
      pollfd watched{client, POLLIN, 0};
      if (poll(&watched, 1, 2000) != 1) return false;
      const ssize_t n = read(client, into.data() + got, size - got);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  };
  std::string request;
  if (!read_exactly(request, 12)) return false;
  // Reads a little-endian 16-bit value: bytes 0x12 0x00 give 18. The casts to unsigned char keep
  // bytes from 0x80 up from turning negative.
  auto u16 = [&request](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(request[at]) |
                                    static_cast<unsigned char>(request[at + 1]) << 8);
  };
  const std::size_t name_length = u16(6);
  const std::size_t data_length = u16(8);
  std::string name;
  std::string data;
  // Both fields are padded to a multiple of 4 on the wire, so a name of 18 bytes takes (18 + 3) &
  // ~3 = 20. The padding has to be read too, or data would start at the wrong byte; it is cut off
  // again below.
  if (!read_exactly(name, (name_length + 3) & ~std::size_t{3}) ||
      !read_exactly(data, (data_length + 3) & ~std::size_t{3})) {
    return false;
  }
  name.resize(name_length);
  data.resize(data_length);
  const std::lock_guard hold(lock_);
  authorisations_.emplace_back(name, data);
  return true;
}

// Answers a setup request as a server of one screen whose root is window
// 0x100 does, in the client's byte order ('l': little-endian, the order of
// every target here).
void silent_x11_server::answer_setup(int client) {
  std::vector<unsigned char> reply;
  // The helpers build on each other and write the low byte first: put16(640) appends 0x80 0x02,
  // and put32(0x00200000) appends 00 00 20 00.
  auto put8 = [&reply](unsigned value) { reply.push_back(static_cast<unsigned char>(value)); };
  auto put16 = [&put8](unsigned value) {
    put8(value & 0xFF);
    put8(value >> 8);
  };
  auto put32 = [&put16](unsigned value) {
    put16(value & 0xFFFF);
    put16(value >> 16);
  };
  put8(1);  // success
  put8(0);
  put16(11);  // protocol 11.0
  put16(0);
  // Must match what is written after these first 8 bytes: 32 fixed, 4 of vendor name and 40 for
  // the screen make 76, so 19 units. The client waits for exactly that many, so a field added or
  // removed below has to change this sum.
  put16((32 + 4 + 40) / 4);  // what follows, in units of 4 bytes
  put32(1);                  // release
  put32(0x00200000);         // resource id base
  put32(0x001FFFFF);         // and mask
  put32(0);                  // motion buffer
  put16(4);                  // vendor's length
  put16(65535);              // longest request
  put8(1);                   // one screen
  put8(0);                   // no pixmap format
  put8(0);                   // image byte order: LSB first
  put8(0);                   // bitmap bit order
  put8(32);                  // scanline unit
  put8(32);                  // scanline pad
  put8(8);                   // keycodes 8 to 255
  put8(255);
  put32(0);  // unused
  for (const char c : {'t', 'e', 's', 't'}) put8(static_cast<unsigned char>(c));
  put32(0x100);  // the screen: its root
  put32(0x20);   // default colormap
  put32(0xFFFFFF);
  put32(0);
  put32(0);  // current input masks
  put16(640);
  put16(480);
  put16(169);
  put16(127);
  put16(1);
  put16(1);
  put32(0x21);  // root visual
  put8(0);      // backing stores
  put8(0);      // save unders
  put8(24);     // root depth
  put8(0);      // no depth listed
  std::size_t sent = 0;
  // A write may take only part of the reply, so it goes on from where the last one stopped. If the
  // client is gone, the rest is dropped.
  while (sent < reply.size()) {
    const ssize_t n = write(client, reply.data() + sent, reply.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Refuses a setup request: failed, a reason of 2 bytes padded to 4.
void silent_x11_server::refuse_setup(int client) {
  // In order: failed, reason length 2, protocol 11.0 as two 16-bit values, then 1 unit of 4 bytes
  // to follow, which is "no" with its padding. That makes 8 + 4 = 12 bytes.
  const unsigned char reply[12] = {0, 2, 11, 0, 0, 0, 1, 0, 'n', 'o', 0, 0};
  [[maybe_unused]] const ssize_t written = write(client, reply, sizeof reply);
}

}  // namespace systemepc::testing
