// The tests' own view of an X display: windows and their properties, the
// active window, finding and closing a box by its title, and the PRIMARY
// selection; and X servers of a test's own: Xvfb, and one that falls silent. XCB is loaded at run
// time, as the library loads it, so that a test binary links no X library and skips where none is
// installed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace systemepc::platform::xcb {
struct xcb_connection;
}

namespace systemepc::testing {

// The predefined atoms are the library's (platform/linux/xcb_protocol.h).
class x11_display {
 public:
  using window = std::uint32_t;
  using atom = std::uint32_t;

  struct property {
    atom type;
    int format;
    std::string bytes;
  };
  struct geometry {
    int x;
    int y;
    int width;
    int height;
  };

  // A connection to the display of that name (":99"), or null with the reason
  // in why: no libxcb, or the display does not answer.
  static std::unique_ptr<x11_display> open(const std::string& name, std::string& why);
  ~x11_display();
  x11_display(const x11_display&) = delete;
  x11_display& operator=(const x11_display&) = delete;

  window root() const;
  atom intern(const std::string& name);
  // Waits until the server has handled every request sent so far.
  void sync();

  // A top-level window, never mapped; it goes with the connection.
  window create_window();
  void destroy_window(window w);

  void set_property(window w, atom name, atom type, int format, const void* data,
                    std::uint32_t items);
  void set_cardinal(window w, atom name, std::uint32_t value);
  void set_string(window w, atom name, const std::string& bytes);
  void delete_property(window w, atom name);
  std::optional<property> get_property(window w, atom name);

  // _NET_WM_PID of a window; the root's _NET_ACTIVE_WINDOW.
  void set_pid(window w, std::uint32_t pid);
  void make_active(window w);
  void clear_active();

  // The title as a window manager shows it, in UTF-8: _NET_WM_NAME, else
  // WM_NAME, whose STRING type is Latin-1.
  std::string title(window w);
  std::vector<window> children(window w);
  std::optional<geometry> geometry_of(window w);

  // Every window titled exactly so, at any depth below the root.
  std::vector<window> find_by_title(const std::string& utf8_title);
  // The first such window, waiting for it up to timeout.
  std::optional<window> wait_for_title(const std::string& utf8_title,
                                       std::chrono::milliseconds timeout);
  // Asks the window to close, as a window manager's close button does.
  void close(window w);
  // Closes every window titled so; how many there were.
  int close_titled(const std::string& utf8_title);

  // Takes PRIMARY from whoever holds it, so that it holds no text.
  void clear_primary();
  window primary_owner();
  // The PRIMARY selection converted to UTF8_STRING, if its owner answers
  // within the timeout.
  std::optional<std::string> primary_text(std::chrono::milliseconds timeout);

  struct functions;

 private:
  x11_display() = default;

  void* library_ = nullptr;
  std::unique_ptr<functions> xcb_;
  platform::xcb::xcb_connection* connection_ = nullptr;
  window root_ = 0;
  window own_ = 0;  // the window selections are delivered to
};

// Latin-1 bytes as UTF-8.
std::string latin1_to_utf8(const std::string& latin1);

// An X server of the test's own (Xvfb) with the screens given, each as
// "WIDTHxHEIGHTxDEPTH", on a display number it picks itself; ended with the
// object.
class x11_server {
 public:
  // Null with the reason in why: no Xvfb, or it did not start in time.
  static std::unique_ptr<x11_server> start(const std::vector<std::string>& screens,
                                           std::string& why);
  ~x11_server();
  x11_server(const x11_server&) = delete;
  x11_server& operator=(const x11_server&) = delete;

  // ":N"
  const std::string& display() const { return display_; }

 private:
  x11_server() = default;

  int pid_ = -1;
  std::string display_;
};

// A display that takes connections and falls silent, as a server that
// hangs or an ssh-forwarded display whose link died does. On a free display
// number N (the abstract Unix socket that X servers listen on, and the TCP
// port 6000 + N of 127.0.0.1, where ssh forwards a display) it accepts every
// connection, and then answers nothing, or answers the connection setup as
// a server of one screen does and nothing after it; or, told to, refuses
// the setup.
class silent_x11_server {
 public:
  enum class silence { from_the_start, after_the_setup };

  // Null with the reason in why when no display number is free.
  static std::unique_ptr<silent_x11_server> start(silence when, std::string& why);
  ~silent_x11_server();
  silent_x11_server(const silent_x11_server&) = delete;
  silent_x11_server& operator=(const silent_x11_server&) = delete;

  // ":N", and "localhost:N" for the same display over TCP.
  const std::string& display() const { return display_; }
  std::string tcp_display() const { return "localhost" + display_; }
  // The connections taken so far, and of them those over TCP.
  int connections() const { return connections_; }
  int tcp_connections() const { return tcp_connections_; }
  // The authorisation each setup request carried, in the order received:
  // its protocol's name and its data.
  std::vector<std::pair<std::string, std::string>> authorisations();
  // Closes every connection taken, which ends any wait on them.
  void hang_up();
  // While set, every new connection's setup is refused at once, as a live
  // server that will not take the client does.
  void refuse(bool refusing) { refusing_ = refusing; }

 private:
  explicit silent_x11_server(silence when) : when_(when) {}
  void serve();
  bool read_setup(int client);
  void answer_setup(int client);
  void refuse_setup(int client);

  silence when_;
  std::atomic<bool> refusing_{false};
  int listener_ = -1;
  int tcp_listener_ = -1;
  int wake_[2] = {-1, -1};
  std::string display_;
  std::atomic<int> connections_{0};
  std::atomic<int> tcp_connections_{0};
  std::mutex lock_;
  std::vector<int> clients_;
  std::vector<std::pair<std::string, std::string>> authorisations_;
  std::thread server_;
};

}  // namespace systemepc::testing
