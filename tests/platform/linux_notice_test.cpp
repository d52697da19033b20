// The Linux calibration notice against stand-in dialog programs (shell
// scripts that record what they were given), against the host's active
// window on the test's X display, and against the real programs under Xvfb.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/linux/notice.h"

namespace {

namespace fs = std::filesystem;
using systemepc::platform::linux_notice;
using namespace std::chrono_literals;

// The library holds one instance for its whole life: nothing may run at load
// or at unload.
static_assert(std::is_trivially_destructible_v<linux_notice>);
// constinit makes the build fail if the constructor cannot run at compile time, so no start-up
// code can slip in; the assertion above covers the unload side.
[[maybe_unused]] constinit linux_notice constant_notice;

constexpr std::string_view title_1252 = "Message envoy\xE9 par calibration";
// The literal is split because a hex escape swallows each hex digit after it: the first e of
// "elle" would otherwise be read as part of \xE9.
constexpr std::string_view text_1252 =
    "(cet exemple n'a aucune action r\xE9"
    "elle)";
const std::string title_utf8 = "Message envoy\xC3\xA9 par calibration";
const std::string text_utf8 =
    "(cet exemple n'a aucune action r\xC3\xA9"
    "elle)";

// The environment the test was started with: the real display and PATH.
const std::string original_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
// Read during static initialisation, before a fixture replaces DISPLAY, and copied into a string
// below because a later setenv may invalidate the pointer.
const char* const original_display_value = std::getenv("DISPLAY");
const std::string original_display =
    original_display_value != nullptr ? original_display_value : "";

// Records its arguments (NUL-separated bytes); its descriptors with their
// targets, listed from a subshell, whose redirection leaves the shell's own
// descriptors as they are; its signal mask and ignored signals, read by the
// shell itself, since a child would see the mask the shell holds while
// forking. Then writes to its stdout and stderr, sleeps if asked, marks its
// end and exits with the status asked.
constexpr const char* fake_dialog = R"(#!/bin/sh
PATH=/usr/bin:/bin
log="$FAKE_LOG/${0##*/}"
(find /proc/$$/fd -mindepth 1 -printf '%f %l\n') >"$log.fds"
while read -r name value; do
  case $name in SigBlk:|SigIgn:) echo "$name $value" ;; esac
done </proc/$$/status >"$log.signals"
for arg in "$@"; do printf '%s\000' "$arg"; done >"$log.argv"
echo "${0##*/} on stdout"
echo "${0##*/} on stderr" >&2
if [ -n "$FAKE_SLEEP" ]; then sleep "$FAKE_SLEEP"; fi
: >"$log.done"
exit "${FAKE_EXIT:-0}"
)";

// A file that does not exist gives an empty string, so the log of a program that did not run reads
// as empty rather than as an error.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::optional<fs::path> find_program(const std::string& name) {
  std::istringstream dirs(original_path);
  // An empty PATH element means the current directory: "/a::/b" gives "/a", "" and "/b", and the
  // middle one is searched as ".".
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Sets environment variables for one test and puts them back afterwards.
class scoped_environment {
 public:
  // Takes its copy on construction, so it must exist before the first setenv of a test. An unset
  // variable is kept as nullopt, apart from one set to an empty string.
  scoped_environment() {
    for (const char* name : {"PATH", "DISPLAY", "WAYLAND_DISPLAY", "FAKE_LOG", "FAKE_SLEEP",
                             "FAKE_EXIT", "LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~scoped_environment() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value);
  }
  // nullopt removes the variable and "" leaves it set but empty; the tests use both, since a
  // program can tell them apart. Static, so that a test can apply an optional parameter without
  // holding an object.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// What one stand-in program recorded.
struct record {
  // Taken from the .argv log, written before the script sleeps, while finished comes from .done,
  // written after it. So ran without finished means the program had not reached its end when the
  // logs were read.
  bool ran = false;
  bool finished = false;
  std::vector<std::string> argv;           // without argv[0]
  std::map<int, std::string> descriptors;  // fd -> target
  std::string signals;
};

// Stand-in dialog programs in a private PATH, their logs, and the call of
// show() with the test's own stdout and stderr captured.
class notice_fixture : public ::testing::Test {
 protected:
  // The environment is already saved here, because environment_ is constructed with the fixture,
  // before SetUp runs.
  void SetUp() override {
    char pattern[] = "/tmp/linux_notice_test.XXXXXX";
    // mkdtemp writes the final name over the X characters, hence a writable array and not a
    // literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(bin());
    fs::create_directory(log());
    // PATH holds the private directory alone, so a dialog program installed on the machine cannot
    // be picked. The script sets a PATH of its own to find its tools.
    setenv("PATH", bin().c_str(), 1);
    setenv("FAKE_LOG", log().c_str(), 1);
    // A display nobody serves: the box is shown, but never attached.
    setenv("DISPLAY", ":4999", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("FAKE_SLEEP");
    unsetenv("FAKE_EXIT");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    // A locale that is not UTF-8 is the default, which is why the plain xmessage_argv has no
    // multibyte option.
    setenv("LANG", "C", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    fs::remove_all(root_, ignored);
  }

  fs::path bin() const { return root_ / "bin"; }
  fs::path log() const { return root_ / "log"; }

  void install(const std::string& name, fs::perms mode = fs::perms(0755)) {
    // The temporary stream is closed at the end of this statement. The script is then complete,
    // and no longer open for writing, which would make its execution fail with ETXTBSY.
    std::ofstream(bin() / name) << fake_dialog;
    fs::permissions(bin() / name, mode);
  }
  void install_all() {
    for (const char* name : {"zenity", "kdialog", "xmessage"}) install(name);
  }

  // Calls show(); answers what the call wrote to the test's stdout and stderr.
  std::string show(std::string_view title = title_1252, std::string_view text = text_1252) {
    const fs::path captured = root_ / "captured";
    // Close-on-exec covers this descriptor only. The copies that dup2 makes on 1 and 2 do not
    // carry the flag, so a program that kept the host's stdout or stderr would write into this
    // file and be noticed.
    const int sink = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Text still buffered by the test framework would otherwise be written to the captured file
    // once 1 and 2 point there.
    std::fflush(stdout);
    std::fflush(stderr);
    // Takes the lowest free number from 3 up, so the copy cannot land on a standard descriptor,
    // and close-on-exec keeps it out of the program's descriptor list.
    const int saved_out = fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int saved_err = fcntl(2, F_DUPFD_CLOEXEC, 3);
    dup2(sink, 1);
    dup2(sink, 2);
    linux_notice notice;
    notice.show(title, text);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    close(sink);
    return read_all(captured);
  }

  record recorded(const std::string& name) const {
    record r;
    const fs::path base = log() / name;
    r.ran = fs::exists(base.string() + ".argv");
    r.finished = fs::exists(base.string() + ".done");
    std::istringstream args(read_all(base.string() + ".argv"));
    // Each argument ends in a NUL, so an empty one survives: "--text\0\0" gives "--text" and "",
    // with no extra entry after the last NUL.
    for (std::string arg; std::getline(args, arg, '\0');) r.argv.push_back(arg);
    std::istringstream fds(read_all(base.string() + ".fds"));
    int fd = 0;
    // Each line is a number and a link target; the target is read to the end of the line, so that
    // one with spaces stays whole.
    for (std::string target; fds >> fd && std::getline(fds >> std::ws, target);) {
      r.descriptors[fd] = target;
    }
    r.signals = read_all(base.string() + ".signals");
    return r;
  }

  // The result keeps the fixed order of this list, so comparing it with a single name also proves
  // that the other two did not run.
  std::vector<std::string> programs_that_ran() const {
    std::vector<std::string> ran;
    for (const char* name : {"zenity", "kdialog", "xmessage"}) {
      if (recorded(name).ran) ran.emplace_back(name);
    }
    return ran;
  }

  fs::path root_;
  // Destroyed after TearDown, so the old environment comes back once the temporary directory is
  // gone.
  scoped_environment environment_;
};

using strings = std::vector<std::string>;

// --- Which program, with which arguments ---------------------------------

struct choice_case {
  const char* name;
  strings installed;
  // Installed with mode 0644: the file is found in PATH but cannot be executed, and the search has
  // to go on past it.
  strings not_executable;
  std::string expected;
  strings expected_argv;
};
// googletest finds this overload through the parameter's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const choice_case& c, std::ostream* os) { *os << c.name; }

class program_choice : public notice_fixture, public ::testing::WithParamInterface<choice_case> {};

TEST_P(program_choice, runs_the_first_program_found_and_only_that_one) {
  const choice_case& c = GetParam();
  for (const auto& name : c.installed) install(name);
  for (const auto& name : c.not_executable) install(name, fs::perms(0644));
  // A failing exit status is not a reason to try the next program.
  setenv("FAKE_EXIT", "1", 1);

  EXPECT_EQ(show(), "");

  EXPECT_EQ(programs_that_ran(), strings{c.expected});
  EXPECT_EQ(recorded(c.expected).argv, c.expected_argv);
}

// The attach option, where there is one, comes after these arguments, so the tests of the active
// window append to this list.
const strings zenity_argv = {"--info", "--title", title_utf8, "--text", text_utf8, "--no-markup"};
const strings kdialog_argv = {"--title", title_utf8, "--msgbox", text_utf8};
// The text is the last argument, with the options in front of it; the locale test relies on this
// when it inserts before the end.
const strings xmessage_argv = {"-title",   title_utf8, "-buttons", "OK",
                               "-default", "OK",       "-xrm",     "*titleEncoding: UTF8_STRING",
                               text_utf8};

INSTANTIATE_TEST_SUITE_P(
    linux_notice, program_choice,
    ::testing::Values(
        choice_case{"all_three", {"zenity", "kdialog", "xmessage"}, {}, "zenity", zenity_argv},
        choice_case{"no_zenity", {"kdialog", "xmessage"}, {}, "kdialog", kdialog_argv},
        choice_case{"xmessage_only", {"xmessage"}, {}, "xmessage", xmessage_argv},
        choice_case{"zenity_not_executable", {"kdialog"}, {"zenity"}, "kdialog", kdialog_argv}),
    [](const auto& info) { return std::string(info.param.name); });

// A null pointer leaves the variable unset, while "" sets it to an empty value.
struct locale_case {
  const char* name;
  const char* lc_all;
  const char* lc_ctype;
  const char* lang;
  bool multibyte;
};
void PrintTo(const locale_case& c, std::ostream* os) { *os << c.name; }

class xmessage_locale : public notice_fixture, public ::testing::WithParamInterface<locale_case> {};

// xmessage's text widget shows UTF-8 only in a UTF-8 locale, and nothing at
// all in another when asked to take multibyte text: it is asked only where
// the locale the program inherits is UTF-8.
TEST_P(xmessage_locale, takes_multibyte_text_only_in_a_utf8_locale) {
  const locale_case& c = GetParam();
  scoped_environment::set("LC_ALL", c.lc_all ? std::optional<std::string>(c.lc_all) : std::nullopt);
  scoped_environment::set("LC_CTYPE",
                          c.lc_ctype ? std::optional<std::string>(c.lc_ctype) : std::nullopt);
  scoped_environment::set("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
  install("xmessage");

  show();

  strings expected = xmessage_argv;
  // end() - 1 is the text, so the pair goes in just before it: the nine arguments become eleven
  // and the text moves from index 8 to 10.
  if (c.multibyte) expected.insert(expected.end() - 1, {"-xrm", "*international: true"});
  EXPECT_EQ(recorded("xmessage").argv, expected);
}

// LC_ALL goes before LC_CTYPE, and LC_CTYPE before LANG. The third case sets LC_ALL to an empty
// string, which counts as unset, so LC_CTYPE decides; its "utf8" also covers the spelling in lower
// case without the hyphen.
INSTANTIATE_TEST_SUITE_P(
    linux_notice, xmessage_locale,
    ::testing::Values(locale_case{"lang_utf8", nullptr, nullptr, "fr_FR.UTF-8", true},
                      locale_case{"lc_all_overrides", "C", "fr_FR.UTF-8", "fr_FR.UTF-8", false},
                      locale_case{"lc_ctype_overrides_lang", "", "C.utf8", "C", true},
                      locale_case{"latin1_locale", nullptr, nullptr, "fr_FR.ISO-8859-1", false},
                      locale_case{"none_set", nullptr, nullptr, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Texts ---------------------------------------------------------------

// The UTF-8 form of one Windows-1252 byte: the C library's table, and the
// byte's Latin-1 value for the five bytes that table leaves undefined.
std::string expected_utf8(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* in_p = in;
  char* out_p = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const bool converted =
      iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (converted) return std::string(out, out_p);
  // The two-byte form for values from 80 to FF. For 81 the lead byte is C0 | 2 = C2 and the second
  // is 80 | 01 = 81, giving C2 81.
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

TEST_F(notice_fixture, hands_every_byte_over_as_utf8) {
  install("zenity");
  std::string text;
  std::string expected;
  // Starts at 1 because a NUL would end the text; the next test covers that.
  for (int byte = 1; byte < 256; ++byte) {
    text += static_cast<char>(byte);
    expected += expected_utf8(static_cast<unsigned char>(byte));
  }

  // The title mixes the five undefined bytes with 80, 9F, A0 and FF. Its expected value is written
  // out by hand, so it checks the conversion independently of iconv: 80 becomes the three bytes E2
  // 82 AC, FF the two bytes C3 BF.
  show("\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF", text);

  const record zenity = recorded("zenity");
  // Fatal on a mismatch, because the indexing below needs the full list. Without argv[0], the
  // title is at index 2 and the text at 4.
  ASSERT_EQ(zenity.argv.size(), zenity_argv.size());
  EXPECT_EQ(zenity.argv[2],
            "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC5\xB8\xC2\xA0\xC3\xBF");
  EXPECT_EQ(zenity.argv[4], expected);
}

TEST_F(notice_fixture, ends_a_text_at_its_first_nul) {
  install("zenity");

  // The lengths are given explicitly, since a view built from the bare literal would stop at the
  // NUL and the test would prove nothing.
  show(std::string_view("ab\0cd", 5), std::string_view("\0x", 2));

  const record zenity = recorded("zenity");
  ASSERT_EQ(zenity.argv.size(), zenity_argv.size());
  EXPECT_EQ(zenity.argv[2], "ab");
  // An empty text is still handed over as an argument of its own; leaving it out would make the
  // next option the text.
  EXPECT_EQ(zenity.argv[4], "");
}

// --- What the program inherits -------------------------------------------

TEST_F(notice_fixture, the_program_gets_null_stdio_and_no_host_descriptor) {
  install("zenity");
  // Host descriptors opened without close-on-exec, low and high.
  const fs::path marker = root_ / "host_descriptor";
  const int host_fd = open(marker.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(host_fd, 0);
  // The high number catches code that closes only the first few descriptors. dup2 leaves
  // close-on-exec off on the copy, so it would be inherited.
  const int high_fd = dup2(host_fd, 200);
  ASSERT_EQ(high_fd, 200);
  int host_pipe[2];
  ASSERT_EQ(pipe(host_pipe), 0);

  const std::string printed = show();

  // Closed before the assertions, since a fatal one leaves the test at once.
  close(host_fd);
  close(high_fd);
  close(host_pipe[0]);
  close(host_pipe[1]);
  EXPECT_EQ(printed, "") << "the program's output reached the host";
  const record zenity = recorded("zenity");
  ASSERT_TRUE(zenity.ran);
  for (int fd : {0, 1, 2}) {
    // Open on /dev/null, not merely closed: a program started without 0, 1 or 2 would get that
    // number for the next file it opens and might print into it.
    ASSERT_TRUE(zenity.descriptors.count(fd)) << "fd " << fd << " closed";
    EXPECT_EQ(zenity.descriptors.at(fd), "/dev/null") << "fd " << fd;
  }
  // Anything else open in the program is the shell's hold on its own script.
  for (const auto& [fd, target] : zenity.descriptors) {
    if (fd > 2) {
      EXPECT_EQ(target, (bin() / "zenity").string()) << "fd " << fd << " leaked";
    }
  }
}

// Ignored signals and the signal mask survive exec; the program starts clean.
TEST_F(notice_fixture, the_program_starts_with_default_signals_and_no_mask) {
  install("zenity");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_pipe {};
  // Ignoring SIGPIPE here and blocking SIGUSR1 below gives the program one setting of each kind to
  // inherit if show() does not reset them.
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t block;
  sigset_t old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &block, &old_mask);

  show();

  // Put back before the assertions, so that a failure does not leave the changed signal state to
  // later tests.
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  // The masks in hex; only signals 1 to 31 are checked: the C library's own
  // real-time signals are its business.
  std::istringstream lines(recorded("zenity").signals);
  std::map<std::string, unsigned long long> masks;
  for (std::string name, hex; lines >> name >> hex;) masks[name] = std::stoull(hex, nullptr, 16);
  // Both lines must be there: looking up a missing key in the map would insert a zero mask, and
  // the checks below would pass on an empty log.
  ASSERT_EQ(masks.size(), 2u);
  // Signal n is bit n - 1, so 0x7FFFFFFF covers 1 to 31. An inherited ignore of SIGPIPE, signal
  // 13, would show as 0x1000 in SigIgn.
  EXPECT_EQ(masks["SigBlk:"] & 0x7FFFFFFFu, 0u);
  EXPECT_EQ(masks["SigIgn:"] & 0x7FFFFFFFu, 0u);
}

// --- Waiting -------------------------------------------------------------

enum class sigchld { default_action, ignored, reaping_handler };

struct wait_case {
  const char* name;
  sigchld host;
  // Whether another child of the host ends during the call (its SIGCHLD
  // then interrupts the wait), or runs through it.
  bool other_ends_meanwhile;
};
void PrintTo(const wait_case& c, std::ostream* os) { *os << c.name; }

// Loops because several children ending together may raise a single SIGCHLD. It restores errno
// because the interrupted code may be about to read it.
void reap_all(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

class waiting : public notice_fixture, public ::testing::WithParamInterface<wait_case> {};

TEST_P(waiting, returns_only_once_the_program_has_ended) {
  const wait_case& c = GetParam();
  install("zenity");
  // Keeps the program alive for a second, so that a call returning early finds the .done log
  // missing.
  setenv("FAKE_SLEEP", "1", 1);
  struct sigaction action {};
  switch (c.host) {
    case sigchld::default_action:
      action.sa_handler = SIG_DFL;
      break;
    case sigchld::ignored:
      action.sa_handler = SIG_IGN;
      break;
    case sigchld::reaping_handler:
      action.sa_handler = reap_all;
      break;  // no SA_RESTART
  }
  struct sigaction old_action {};
  ASSERT_EQ(sigaction(SIGCHLD, &action, &old_action), 0);
  // Forked before show(), so that the host has a second child during the wait. A wait for any
  // child could then return for the wrong one or hang on the long one.
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // Bounded: a call that waited for every child would return, too late.
    if (c.other_ends_meanwhile) {
      // 200 ms falls well inside the program's one-second sleep, so the signal arrives while
      // show() is waiting.
      usleep(200 * 1000);
    } else {
      sleep(10);
    }
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, which
    // would print the test's pending output twice.
    _exit(0);
  }

  show();

  // Still running: not reaped, not a zombie.
  const bool other_running = waitpid(other, nullptr, WNOHANG) == 0;
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  // The old setting returns only after the other child is gone, so its end is handled under the
  // setting being tested.
  sigaction(SIGCHLD, &old_action, nullptr);
  EXPECT_TRUE(recorded("zenity").finished) << "show() returned while the program ran";
  if (!c.other_ends_meanwhile) {
    EXPECT_TRUE(other_running) << "show() waited for another child";
  }
  // Nothing left behind: no zombie of the program to reap.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

INSTANTIATE_TEST_SUITE_P(
    linux_notice, waiting,
    ::testing::Values(wait_case{"sigchld_default", sigchld::default_action, false},
                      wait_case{"sigchld_ignored", sigchld::ignored, false},
                      wait_case{"sigchld_handler", sigchld::reaping_handler, false},
                      wait_case{"sigchld_handler_interrupts_the_wait", sigchld::reaping_handler,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- When nothing is started ---------------------------------------------

struct nothing_case {
  const char* name;
  std::optional<std::string> display;
  std::optional<std::string> wayland_display;
  strings installed;
};
void PrintTo(const nothing_case& c, std::ostream* os) { *os << c.name; }

class nothing_started : public notice_fixture,
                        public ::testing::WithParamInterface<nothing_case> {};

TEST_P(nothing_started, returns_at_once) {
  const nothing_case& c = GetParam();
  scoped_environment::set("DISPLAY", c.display);
  scoped_environment::set("WAYLAND_DISPLAY", c.wayland_display);
  for (const auto& name : c.installed) install(name);
  setenv("FAKE_SLEEP", "30", 1);  // a started program would hold the test up

  EXPECT_EQ(show(), "");

  // Checks the logs as well as the output, since a program started in the background would not
  // show up in what show() printed.
  EXPECT_EQ(programs_that_ran(), strings{});
}

INSTANTIATE_TEST_SUITE_P(
    linux_notice, nothing_started,
    ::testing::Values(
        nothing_case{
            "no_window_system", std::nullopt, std::nullopt, {"zenity", "kdialog", "xmessage"}},
        nothing_case{"empty_display_variables", "", "", {"zenity", "kdialog", "xmessage"}},
        nothing_case{"no_dialog_program", ":4999", std::nullopt, {}},
        // xmessage is an X client: a Wayland-only session does not start it.
        nothing_case{"wayland_only_xmessage", std::nullopt, "wayland-test", {"xmessage"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With DISPLAY unset there is no X server to ask for an active window, so the expected arguments
// have no attach option.
TEST_F(notice_fixture, a_wayland_session_gets_zenity_unattached) {
  unsetenv("DISPLAY");
  setenv("WAYLAND_DISPLAY", "wayland-test", 1);
  install_all();

  show();

  EXPECT_EQ(programs_that_ran(), strings{"zenity"});
  EXPECT_EQ(recorded("zenity").argv, zenity_argv);
}

// --- The host's active window --------------------------------------------

// The few Xlib calls the tests make, loaded at run time like the library's.
struct xlib {
  struct display;
  using window = unsigned long;
  using atom = unsigned long;
  static constexpr atom xa_cardinal = 6;
  static constexpr atom xa_string = 31;
  static constexpr atom xa_window = 33;
  static constexpr atom xa_wm_client_machine = 36;
  static constexpr atom xa_wm_name = 39;

  void* library = nullptr;
  display* (*open_display)(const char*) = nullptr;
  int (*close_display)(display*) = nullptr;
  window (*default_root_window)(display*) = nullptr;
  window (*create_simple_window)(display*, window, int, int, unsigned, unsigned, unsigned,
                                 unsigned long, unsigned long) = nullptr;
  int (*destroy_window)(display*, window) = nullptr;
  atom (*intern_atom)(display*, const char*, int) = nullptr;
  int (*change_property)(display*, window, atom, atom, int, int, const unsigned char*,
                         int) = nullptr;
  int (*delete_property)(display*, window, atom) = nullptr;
  int (*get_window_property)(display*, window, atom, long, long, int, atom, atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**) = nullptr;
  int (*free)(void*) = nullptr;
  int (*sync)(display*, int) = nullptr;
  void* (*set_error_handler)(int (*)(display*, void*)) = nullptr;

  // Answers false if the library or one of the functions is missing; the pointers may then be
  // partly filled and must not be used.
  bool load() {
    library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    auto get = [this](const char* name, auto& f) {
      // f refers to the member itself, so its own type gives the cast for dlsym's void pointer,
      // and the check sees the value just stored.
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(library, name));
      return f != nullptr;
    };
    return get("XOpenDisplay", open_display) && get("XCloseDisplay", close_display) &&
           get("XDefaultRootWindow", default_root_window) &&
           get("XCreateSimpleWindow", create_simple_window) &&
           get("XDestroyWindow", destroy_window) && get("XInternAtom", intern_atom) &&
           get("XChangeProperty", change_property) && get("XDeleteProperty", delete_property) &&
           get("XGetWindowProperty", get_window_property) && get("XFree", free) &&
           get("XSync", sync) && get("XSetErrorHandler", set_error_handler);
  }
  // Unloads the code behind the pointers, so the display must be closed first; the fixture does
  // that in TearDown, before its members are destroyed.
  ~xlib() {
    if (library != nullptr) dlclose(library);
  }

  void set_long(display* d, window w, atom property, atom type, unsigned long value) const {
    // Xlib reads items of format 32 from an array of long, even where long has 64 bits; passing a
    // 32-bit integer would make it read past the value.
    const long data = static_cast<long>(value);  // format 32 takes longs
    change_property(d, w, property, type, 32, 0, reinterpret_cast<const unsigned char*>(&data), 1);
  }
  void set_string(display* d, window w, atom property, const std::string& value) const {
    change_property(d, w, property, xa_string, 8, 0,
                    reinterpret_cast<const unsigned char*>(value.data()),
                    static_cast<int>(value.size()));
  }
  // A text property's type and bytes, if the window has it.
  std::optional<std::pair<atom, std::string>> text(display* d, window w, atom property) const {
    atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A missing property is not an error to Xlib: the call succeeds and reports type 0, so both
    // results are checked.
    if (get_window_property(d, w, property, 0, 1024, 0, 0, &type, &format, &items, &after, &data) !=
            0 ||
        type == 0) {
      if (data != nullptr) free(data);
      return std::nullopt;
    }
    std::pair<atom, std::string> result{type, std::string(reinterpret_cast<char*>(data), items)};
    // Xlib allocated the buffer and wants it back through XFree; the bytes were copied into the
    // result above.
    free(data);
    return result;
  }
};

// Xlib's default handler ends the process on a protocol error. The case with a destroyed window
// causes one in TearDown, which destroys that window again.
int ignore_x_errors(xlib::display*, void*) { return 0; }

// A window of the test on the real display, and the root's active window.
class active_window : public notice_fixture {
 protected:
  void SetUp() override {
    notice_fixture::SetUp();
    // A skip leaves SetUp here, but TearDown still runs; display_ is then null, which is what
    // TearDown tests for.
    if (original_display.empty()) GTEST_SKIP() << "no X display";
    if (!x_.load()) GTEST_SKIP() << "no libX11";
    x_.set_error_handler(ignore_x_errors);
    display_ = x_.open_display(original_display.c_str());
    if (display_ == nullptr) GTEST_SKIP() << "cannot open " << original_display;
    // Replaces the unserved display set by the base class, so that show() looks at the same server
    // as the test.
    setenv("DISPLAY", original_display.c_str(), 1);
    root_window_ = x_.default_root_window(display_);
    // The window is not mapped: the tests need only its id and its properties.
    window_ = x_.create_simple_window(display_, root_window_, 0, 0, 50, 50, 0, 0, 0);
    net_active_window_ = x_.intern_atom(display_, "_NET_ACTIVE_WINDOW", 0);
    net_wm_pid_ = x_.intern_atom(display_, "_NET_WM_PID", 0);
  }
  void TearDown() override {
    if (display_ != nullptr) {
      // The root window outlives the test, so its property is removed; otherwise the next test
      // would find a stale active window.
      x_.delete_property(display_, root_window_, net_active_window_);
      x_.destroy_window(display_, window_);
      x_.sync(display_, 0);
      x_.close_display(display_);
    }
    notice_fixture::TearDown();
  }

  void make_active(xlib::window w) {
    x_.set_long(display_, root_window_, net_active_window_, xlib::xa_window, w);
    // The round trip makes sure the server has handled the change before show() looks at the
    // property over another connection.
    x_.sync(display_, 0);
  }
  void set_pid(unsigned long pid) {
    x_.set_long(display_, window_, net_wm_pid_, xlib::xa_cardinal, pid);
    x_.sync(display_, 0);
  }
  void set_machine(const std::string& host) {
    x_.set_string(display_, window_, xlib::xa_wm_client_machine, host);
    x_.sync(display_, 0);
  }
  std::string id() const { return std::to_string(window_); }

  xlib x_;
  xlib::display* display_ = nullptr;
  xlib::window root_window_ = 0;
  xlib::window window_ = 0;
  xlib::atom net_active_window_ = 0;
  xlib::atom net_wm_pid_ = 0;
};

std::string host_name() {
  char name[256] = {};
  // One byte less than the zeroed buffer, so the name stays terminated even if it is cut.
  gethostname(name, sizeof name - 1);
  return name;
}

TEST_F(active_window, zenity_attaches_to_an_active_window_of_this_process) {
  install("zenity");
  set_pid(static_cast<unsigned long>(getpid()));
  set_machine(host_name());
  make_active(window_);

  show();

  strings expected = zenity_argv;
  // zenity takes the option and the id as one argument, while kdialog, below, takes them as two.
  expected.push_back("--attach=" + id());
  EXPECT_EQ(recorded("zenity").argv, expected);
}

TEST_F(active_window, kdialog_attaches_to_an_active_window_of_this_process) {
  install("kdialog");
  // No machine name is set here, so this also shows that a matching process id is enough when the
  // window names no host.
  set_pid(static_cast<unsigned long>(getpid()));
  make_active(window_);

  show();

  strings expected = kdialog_argv;
  expected.insert(expected.end(), {"--attach", id()});
  EXPECT_EQ(recorded("kdialog").argv, expected);
}

// Each case breaks one condition for attaching and leaves the others met, so a failure points at
// the check that is missing.
struct unattached_case {
  const char* name;
  bool own_pid;
  const char* machine;  // null: not set
  bool active;
  bool destroyed;
};
void PrintTo(const unattached_case& c, std::ostream* os) { *os << c.name; }

class unattached : public active_window, public ::testing::WithParamInterface<unattached_case> {};

TEST_P(unattached, zenity_stays_unattached) {
  const unattached_case& c = GetParam();
  install("zenity");
  set_pid(c.own_pid ? static_cast<unsigned long>(getpid())
                    : static_cast<unsigned long>(getpid()) + 1);
  if (c.machine != nullptr) set_machine(c.machine);
  if (c.active) make_active(window_);
  if (c.destroyed) {
    // The root property keeps the id after the window is gone, which gives show() an active window
    // that no longer exists.
    x_.destroy_window(display_, window_);
    x_.sync(display_, 0);
  }

  show();  // a stale window id must not end the process either

  EXPECT_EQ(recorded("zenity").argv, zenity_argv);
}

// The case with another machine keeps this process's own id, because a process id means something
// only on the host that gave it out.
INSTANTIATE_TEST_SUITE_P(
    linux_notice, unattached,
    ::testing::Values(unattached_case{"window_of_another_pid", false, nullptr, true, false},
                      unattached_case{"window_of_another_machine", true, "elsewhere.invalid", true,
                                      false},
                      unattached_case{"no_active_window", true, nullptr, false, false},
                      unattached_case{"active_window_destroyed", true, nullptr, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The real programs under Xvfb ----------------------------------------

struct real_case {
  const char* program;
};
void PrintTo(const real_case& c, std::ostream* os) { *os << c.program; }

class real_program : public active_window, public ::testing::WithParamInterface<real_case> {
 protected:
  // Runs a command of the test with the real PATH, answers its stdout.
  static std::string run(const std::string& command) {
    // The assignment applies to this one command. The shell would otherwise search the fixture's
    // PATH, which holds nothing but the dialog program.
    const std::string line = "PATH='" + original_path + "' " + command;
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
      char buffer[256];
      // Reads until the command closes its output, so run() blocks for as long as the command
      // does; the search is bounded by timeout for this reason.
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }

  // The window's title as a window manager reads it: _NET_WM_NAME, else
  // WM_NAME; either as UTF-8 only when typed so (STRING is Latin-1).
  std::string title_of(xlib::window w) {
    const xlib::atom utf8 = x_.intern_atom(display_, "UTF8_STRING", 0);
    auto name = x_.text(display_, w, x_.intern_atom(display_, "_NET_WM_NAME", 0));
    if (!name) name = x_.text(display_, w, xlib::xa_wm_name);
    if (!name) return {};
    if (name->first == utf8) return name->second;
    if (name->first == xlib::xa_string) {
      std::string converted;  // Latin-1 to UTF-8
      for (unsigned char c : name->second) {
        if (c < 0x80) {
          converted += static_cast<char>(c);
        } else {
          // E9 becomes C3 A9: C0 | 3 for the top two bits and 80 | 29 for the low six.
          converted += static_cast<char>(0xC0 | (c >> 6));
          converted += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      return converted;
    }
    return "<unexpected type>";
  }

  // Kills what is left of the test's own children, so that a failure
  // cannot leave the call blocked.
  static void kill_children() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string content((std::istreambuf_iterator<char>(stat)), {});
      // The program name stands in parentheses and may itself hold spaces or a ")", so the last
      // one marks its end. For "12 (a) b) S 7" the rest is "S 7": state, then parent.
      const auto close = content.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(content.substr(close + 2));
      char state = 0;
      long parent = 0;
      rest >> state >> parent;
      if (parent == getpid()) kill(static_cast<pid_t>(std::stol(entry.path().filename())), SIGKILL);
    }
  }
};

TEST_P(real_program, shows_a_box_titled_as_asked_and_returns_once_it_is_closed) {
  const std::string program = GetParam().program;
  const auto real = find_program(program);
  if (!real) GTEST_SKIP() << program << " is not installed";
  if (!find_program("xdotool") || !find_program("timeout")) GTEST_SKIP() << "no xdotool";
  // The real program is the only entry in the private PATH, so show() has to choose it.
  fs::create_symlink(*real, bin() / program);
  // Set before the thread starts, because changing the environment while another thread reads it
  // is a data race. xmessage needs a UTF-8 locale to show the text.
  setenv("LANG", "C.UTF-8", 1);

  std::promise<void> returned;
  std::future<void> done = returned.get_future();
  // show() blocks until the box closes, so it runs in its own thread while the test looks for the
  // window and closes it.
  std::thread caller([&] {
    linux_notice notice;
    notice.show(title_1252, text_1252);
    returned.set_value();
  });

  const std::string found =
      run("timeout 20 xdotool search --sync --name '^" + title_utf8 + "$' 2>/dev/null");
  std::optional<xlib::window> box;
  std::istringstream ids(found);
  for (xlib::window w; ids >> w;) {
    // xdotool matches a pattern, so each window found is checked again for the exact bytes of its
    // title.
    if (title_of(w) == title_utf8) box = w;
  }
  // Not an ASSERT: leaving the test here would destroy a thread that can still be joined, which
  // ends the whole process.
  EXPECT_TRUE(box.has_value()) << "no window titled exactly so; found: " << found;
  if (box) {
    EXPECT_EQ(done.wait_for(0s), std::future_status::timeout) << "show() did not block";
    // Cuts the program's connection to the X server, which makes it exit; a non-zero status must
    // release show() as well.
    run("xdotool windowkill " + std::to_string(*box));
  }
  const bool ended = done.wait_for(20s) == std::future_status::ready;
  EXPECT_TRUE(ended) << "show() still blocked after the box was closed";
  // Ending the dialog by force lets show() return, so that the join below cannot hang.
  if (!ended) kill_children();
  caller.join();
}

// A case whose program is not installed skips itself, so the list need not match the machine.
INSTANTIATE_TEST_SUITE_P(linux_notice, real_program,
                         ::testing::Values(real_case{"zenity"}, real_case{"xmessage"}),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
