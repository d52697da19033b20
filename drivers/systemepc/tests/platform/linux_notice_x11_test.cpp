// The Linux calibration notice on the test's X display: the host's active
// window, which ties the box to it, and the real dialog programs, whose box
// must show the title and text in every locale and hold the call until it
// is closed. Every test skips without a display.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "linux_notice_programs.h"
#include "platform/linux/notice.h"
#include "platform/linux/x11_active_window.h"
#include "platform/linux/xcb_protocol.h"
#include "x11_display.h"

namespace systemepc::platform {
namespace {

using namespace std::chrono_literals;
using testing::program_folder;
using testing::scoped_environment;
using testing::strings;
using testing::x11_display;
using testing::fs::path;

constexpr std::string_view title_1252 = "Message envoy\xE9 par calibration";
constexpr std::string_view text_1252 =
    "(cet exemple n'a aucune action r\xE9"
    "elle)";
const std::string title_utf8 = "Message envoy\xC3\xA9 par calibration";
const std::string text_utf8 =
    "(cet exemple n'a aucune action r\xC3\xA9"
    "elle)";

// The environment the test was started with: the real display and PATH.
std::string started_with(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
const std::string original_path = started_with("PATH");
const std::string original_display = started_with("DISPLAY");

std::optional<path> find_program(const std::string& name) {
  std::istringstream dirs(original_path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const path candidate = path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Without a display nothing here can run; the line lets CTest report the
// whole program as skipped. The connection is held for the whole run: an X
// server without clients resets, and refuses connections meanwhile.
class display_check : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string why = "DISPLAY is not set";
    if (!original_display.empty()) held_ = x11_display::open(original_display, why);
    if (!held_) GTEST_SKIP() << "no X display, every test skipped: " << why;
  }
  void TearDown() override { held_.reset(); }

 private:
  std::unique_ptr<x11_display> held_;
};
[[maybe_unused]] const auto* const registered_display_check =
    ::testing::AddGlobalTestEnvironment(new display_check);

// A connection of the test's own to the display, and one window of it.
class on_display : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    x_ = x11_display::open(original_display, why);
    if (!x_) GTEST_SKIP() << why;
    window_ = x_->create_window();
  }
  void TearDown() override {
    if (x_) {
      x_->clear_active();
      x_->destroy_window(window_);
    }
  }

  std::unique_ptr<x11_display> x_;
  x11_display::window window_ = 0;
};

std::string host_name() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// --- The host's active window --------------------------------------------

struct window_case {
  const char* name;
  bool own_pid;
  const char* machine;  // null: not set
  bool active;
  bool destroyed;
  bool expected;  // the window is the host's
};
void PrintTo(const window_case& c, std::ostream* os) { *os << c.name; }

class active_window : public on_display, public ::testing::WithParamInterface<window_case> {};

TEST_P(active_window, is_the_hosts_only_when_its_pid_and_machine_are) {
  const window_case& c = GetParam();
  const auto pid = static_cast<std::uint32_t>(getpid());
  x_->set_pid(window_, c.own_pid ? pid : pid + 1);
  if (c.machine != nullptr) {
    x_->set_string(window_, xcb::atom_wm_client_machine,
                   std::string(c.machine) == "this" ? host_name() : c.machine);
  }
  if (c.active) x_->make_active(window_);
  if (c.destroyed) x_->destroy_window(window_);

  // A stale window id must not end the process either.
  const x11::host_window found = x11::own_active_window();
  EXPECT_EQ(found.id, c.expected ? window_ : 0u);
  EXPECT_FALSE(found.display_silent);
}

INSTANTIATE_TEST_SUITE_P(
    linux_notice, active_window,
    ::testing::Values(window_case{"own_window", true, "this", true, false, true},
                      window_case{"own_window_no_machine", true, nullptr, true, false, true},
                      window_case{"window_of_another_pid", false, nullptr, true, false, false},
                      window_case{"window_of_another_machine", true, "elsewhere.invalid", true,
                                  false, false},
                      window_case{"no_active_window", true, nullptr, false, false, false},
                      window_case{"active_window_destroyed", true, nullptr, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// WM_CLIENT_MACHINE names this machine only as a text of 8-bit items:
// the same bytes as 16- or 32-bit items are another machine's. The lookup
// runs in a child with a host name of four letters of its own (a UTS
// namespace), so that the bytes fit items of every size.
TEST_F(on_display, a_client_machine_of_16_or_32_bit_items_is_another_machine) {
  const x11_display::window window = window_;
  x_->make_active(window);
  x_->sync();
  for (const int format : {8, 16, 32}) {
    SCOPED_TRACE(format);
    constexpr char name[] = "tsts";
    x_->set_property(window, xcb::atom_wm_client_machine, xcb::atom_string, format, name,
                     4 / (format / 8));
    x_->sync();
    constexpr int no_namespace = 100;
    const pid_t child = fork();
    if (child == 0) {
      if (unshare(CLONE_NEWUTS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWUTS) != 0) {
        _exit(no_namespace);
      }
      if (sethostname(name, 4) != 0) _exit(no_namespace);
      std::string why;
      const auto own = x11_display::open(original_display, why);
      if (!own) _exit(2);
      own->set_pid(window, static_cast<std::uint32_t>(getpid()));
      own->sync();
      const x11::host_window found = x11::own_active_window();
      _exit(found.id == window ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == no_namespace) GTEST_SKIP() << "no UTS namespace here";
    ASSERT_NE(WEXITSTATUS(status), 2) << "the child could not reach the display";
    EXPECT_EQ(WEXITSTATUS(status), format == 8 ? 1 : 0)
        << "1: the window was taken as the host's on this machine";
  }
}

// On a display of two screens, DISPLAY's screen number chooses the root
// whose active window is read: each screen has one of the host's windows
// active.
TEST(active_window_of_a_screen, is_read_on_the_screen_display_names) {
  std::string why;
  const std::unique_ptr<testing::x11_server> server =
      testing::x11_server::start({"640x480x24", "640x480x24"}, why);
  if (!server) GTEST_SKIP() << why;
  const std::unique_ptr<x11_display> screens[] = {x11_display::open(server->display() + ".0", why),
                                                  x11_display::open(server->display() + ".1", why)};
  ASSERT_TRUE(screens[0] && screens[1]) << why;
  ASSERT_NE(screens[0]->root(), screens[1]->root());
  x11_display::window windows[2] = {};
  for (int i = 0; i < 2; ++i) {
    windows[i] = screens[i]->create_window();
    screens[i]->set_pid(windows[i], static_cast<std::uint32_t>(getpid()));
    screens[i]->make_active(windows[i]);
  }
  const scoped_environment environment({"DISPLAY"});
  const struct {
    std::string display;
    x11_display::window expected;
  } cases[] = {
      {server->display(), windows[0]},
      {server->display() + ".0", windows[0]},
      {server->display() + ".1", windows[1]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    setenv("DISPLAY", c.display.c_str(), 1);
    EXPECT_EQ(x11::own_active_window().id, c.expected);
  }
}

// The stand-in programs on PATH, the host's window active.
class attached_box : public on_display {
 protected:
  void SetUp() override {
    on_display::SetUp();
    if (IsSkipped()) return;
    setenv("PATH", folder_.bin().c_str(), 1);
    setenv("FAKE_LOG", folder_.log().c_str(), 1);
    setenv("DISPLAY", original_display.c_str(), 1);
    x_->set_pid(window_, static_cast<std::uint32_t>(getpid()));
    x_->make_active(window_);
  }

  void show() {
    linux_notice notice;
    notice.show(title_1252, text_1252);
  }

  const scoped_environment environment_{{"PATH", "FAKE_LOG", "DISPLAY"}};
  program_folder folder_;
};

TEST_F(attached_box, zenity_is_attached_to_the_hosts_window) {
  folder_.install("zenity");

  show();

  EXPECT_EQ(folder_.recorded("zenity").argv,
            (strings{"--info", "--title", title_utf8, "--text", text_utf8, "--no-markup",
                     "--attach=" + std::to_string(window_)}));
}

TEST_F(attached_box, kdialog_is_attached_to_the_hosts_window) {
  folder_.install("kdialog");

  show();

  EXPECT_EQ(folder_.recorded("kdialog").argv, (strings{"--title", title_utf8, "--msgbox", text_utf8,
                                                       "--attach", std::to_string(window_)}));
}

// --- The real programs ---------------------------------------------------

enum class closing { window_manager, ok_key };

struct real_case {
  const char* name;
  const char* program;
  strings locale_variables;
  closing closed_by = closing::window_manager;
};
void PrintTo(const real_case& c, std::ostream* os) { *os << c.name; }

// Every variable a locale is read from.
const strings locale_names = {"LANG",         "LANGUAGE",       "LC_ALL",           "LC_CTYPE",
                              "LC_NUMERIC",   "LC_TIME",        "LC_COLLATE",       "LC_MONETARY",
                              "LC_MESSAGES",  "LC_PAPER",       "LC_NAME",          "LC_ADDRESS",
                              "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

strings environment_names() {
  strings names = locale_names;
  names.insert(names.end(), {"PATH", "DISPLAY"});
  return names;
}

// Kills what is left of the test's own children, so that a failure
// cannot leave the call blocked.
void kill_own_children() {
  for (const auto& entry : testing::fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    const auto end_of_name = content.rfind(')');
    if (end_of_name == std::string::npos) continue;
    std::istringstream rest(content.substr(end_of_name + 2));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (parent == getpid()) kill(static_cast<pid_t>(std::stol(entry.path().filename())), SIGKILL);
  }
}

class real_program : public on_display, public ::testing::WithParamInterface<real_case> {
 protected:
  void SetUp() override {
    on_display::SetUp();
    if (IsSkipped()) return;
    const real_case& c = GetParam();
    const auto real = find_program(c.program);
    if (!real) GTEST_SKIP() << c.program << " is not installed";
    if (!find_program("xdotool")) GTEST_SKIP() << "no xdotool to select the box's text";
    // Only this program on PATH, and only the case's locale variables.
    testing::fs::create_symlink(*real, folder_.bin() / c.program);
    setenv("PATH", folder_.bin().c_str(), 1);
    setenv("DISPLAY", original_display.c_str(), 1);
    for (const std::string& name : locale_names) unsetenv(name.c_str());
    for (const std::string& variable : c.locale_variables) {
      const auto equals = variable.find('=');
      setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
  }

  // Runs a command of the test's with the real PATH and display.
  static void run(const std::string& command) {
    const std::string line = "PATH='" + original_path + "' DISPLAY='" + original_display + "' " +
                             command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
  }

  // Selects all of the box's text, so that its owner holds PRIMARY.
  void select_text(x11_display::window box) {
    x_->clear_primary();
    if (std::string(GetParam().program) == "xmessage") {
      // The text widget: the widest child of the shell's one child. A drag
      // from its right end to its left selects every character.
      const std::vector<x11_display::window> form = x_->children(box);
      ASSERT_EQ(form.size(), 1u);
      x11_display::window text = 0;
      x11_display::geometry widest{};
      for (const x11_display::window child : x_->children(form[0])) {
        const auto g = x_->geometry_of(child);
        if (g && g->width > widest.width) {
          widest = *g;
          text = child;
        }
      }
      ASSERT_NE(text, 0u) << "no text widget";
      const std::string w = std::to_string(text);
      const std::string y = std::to_string(widest.height / 2);
      ASSERT_NO_FATAL_FAILURE(run("xdotool mousemove --window " + w + " " +
                                  std::to_string(widest.width - 2) + " " + y +
                                  " mousedown 1 mousemove --window " + w + " 0 " + y +
                                  " mousemove --window " + w + " 0 0 mouseup 1"));
    } else {
      // zenity's text is a selectable label: a triple click on it selects
      // all. Its place depends on the theme: try down the upper part, clear
      // of the OK button at the bottom.
      const auto g = x_->geometry_of(box);
      ASSERT_TRUE(g.has_value());
      for (int y = 10; y < g->height - 50 && x_->primary_owner() == 0; y += 10) {
        ASSERT_NO_FATAL_FAILURE(run("xdotool mousemove --window " + std::to_string(box) + " " +
                                    std::to_string(g->width / 3) + " " + std::to_string(y) +
                                    " click --repeat 3 --delay 60 1"));
        std::this_thread::sleep_for(150ms);
      }
    }
    for (int i = 0; i < 20 && x_->primary_owner() == 0; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_NE(x_->primary_owner(), 0u) << "nothing selected";
  }

  void close(x11_display::window box) {
    if (GetParam().closed_by == closing::window_manager) {
      x_->close(box);
    } else {
      ASSERT_NO_FATAL_FAILURE(
          run("xdotool windowfocus --sync " + std::to_string(box) + " key Return"));
    }
  }

  const scoped_environment environment_{environment_names()};
  program_folder folder_;
};

// The caller of show() on its own thread; whatever the test's outcome, the
// call is ended and the thread joined.
class blocked_caller {
 public:
  explicit blocked_caller(x11_display& x) : x_(x), done_(returned_.get_future()) {
    thread_ = std::thread([this] {
      linux_notice notice;
      notice.show(title_1252, text_1252);
      returned_.set_value();
    });
  }
  ~blocked_caller() {
    if (!returned(0s)) {
      x_.close_titled(title_utf8);
      if (!returned(5s)) kill_own_children();
    }
    thread_.join();
  }
  bool returned(std::chrono::milliseconds within) {
    return done_.wait_for(within) == std::future_status::ready;
  }

 private:
  x11_display& x_;
  std::promise<void> returned_;
  std::future<void> done_;
  std::thread thread_;
};

TEST_P(real_program, shows_the_title_and_text_and_returns_once_the_box_is_closed) {
  blocked_caller caller(*x_);

  std::optional<x11_display::window> box;
  for (const auto deadline = std::chrono::steady_clock::now() + 20s;
       !box && !caller.returned(0s) && std::chrono::steady_clock::now() < deadline;) {
    box = x_->wait_for_title(title_utf8, 200ms);
  }
  ASSERT_TRUE(box.has_value()) << (caller.returned(0s) ? "show() returned without a box"
                                                       : "no window titled exactly so");
  EXPECT_FALSE(caller.returned(0s)) << "show() did not block";
  // Selecting would move the keyboard focus from the OK button.
  if (GetParam().closed_by == closing::window_manager) {
    ASSERT_NO_FATAL_FAILURE(select_text(*box));
    EXPECT_EQ(x_->primary_text(5s).value_or("<no text handed over>"), text_utf8);
    EXPECT_FALSE(caller.returned(0s)) << "show() did not block";
  }
  ASSERT_NO_FATAL_FAILURE(close(*box));
  EXPECT_TRUE(caller.returned(20s)) << "show() still blocked after the box was closed";
}

INSTANTIATE_TEST_SUITE_P(
    linux_notice, real_program,
    ::testing::Values(real_case{"zenity_lc_all_c", "zenity", {"LC_ALL=C"}},
                      real_case{"zenity_lc_all_posix", "zenity", {"LC_ALL=POSIX"}},
                      real_case{"zenity_no_locale_variables", "zenity", {}},
                      real_case{"zenity_de_DE_utf8_not_installed", "zenity", {"LANG=de_DE.UTF-8"}},
                      real_case{"zenity_fr_FR_euro", "zenity", {"LANG=fr_FR@euro"}},
                      real_case{"zenity_utf8", "zenity", {"LANG=C.UTF-8"}},
                      real_case{"zenity_ok_key", "zenity", {"LANG=C.UTF-8"}, closing::ok_key},
                      real_case{"xmessage_lc_all_c", "xmessage", {"LC_ALL=C"}},
                      real_case{"xmessage_lc_all_posix", "xmessage", {"LC_ALL=POSIX"}},
                      real_case{"xmessage_no_locale_variables", "xmessage", {}},
                      real_case{
                          "xmessage_de_DE_utf8_not_installed", "xmessage", {"LANG=de_DE.UTF-8"}},
                      real_case{"xmessage_fr_FR_euro", "xmessage", {"LANG=fr_FR@euro"}},
                      real_case{"xmessage_utf8", "xmessage", {"LANG=C.UTF-8"}},
                      real_case{"xmessage_ok_key", "xmessage", {"LANG=C.UTF-8"}, closing::ok_key}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace systemepc::platform
