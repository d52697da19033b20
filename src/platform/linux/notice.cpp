// The calibration notice on Linux. No GUI toolkit is linked: the box is
// shown by the desktop's own dialog program, tried in the order zenity,
// kdialog, xmessage. A program missing from PATH is skipped; the first one
// that starts is waited for, whatever its exit status. Without a window
// system (neither DISPLAY nor WAYLAND_DISPLAY set) or without any of the
// programs, show() returns at once.
//
// The program runs with the host's environment, stdin/stdout/stderr on
// /dev/null, none of the host's other descriptors, default signal actions and
// an empty signal mask. Only that child is waited for, by its pid: the host's
// SIGCHLD disposition is left alone (see wait_for).
#include "platform/linux/notice.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/linux/x11_active_window.h"

namespace systemepc::platform {

namespace {

bool has_value(const char* variable) noexcept {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Windows-1252 0x80-0x9F. The five bytes the code page leaves undefined keep
// their Latin-1 value (U+0081 ...), as Windows' own conversion does; every
// other byte above 0x9F is Latin-1.
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes the UTF-8 form of a Windows-1252 text and its NUL at out (room for
// three bytes per input byte and one); a NUL in the text ends it, as it
// would end the C string. Returns the byte after the NUL.
char* to_utf8(std::string_view text, char* out) noexcept {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    const char32_t code = byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : byte;
    if (code < 0x80) {
      *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out++ = static_cast<char>(0xC0 | (code >> 6));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<char>(0xE0 | (code >> 12));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  *out++ = '\0';
  return out;
}

// Whether posix_spawnp would find this program: the same PATH walk (unset:
// /bin:/usr/bin; an empty entry: the working directory), for an executable
// regular file.
bool on_path(const char* name) noexcept {
  const char* path = std::getenv("PATH");
  if (path == nullptr) path = "/bin:/usr/bin";
  const std::size_t name_length = std::strlen(name);
  char candidate[PATH_MAX];
  for (const char* entry = path;;) {
    const char* end = std::strchr(entry, ':');
    if (end == nullptr) end = entry + std::strlen(entry);
    const auto dir_length = static_cast<std::size_t>(end - entry);
    if (dir_length + 1 + name_length < sizeof candidate) {
      char* p = candidate;
      if (dir_length != 0) {
        std::memcpy(p, entry, dir_length);
        p += dir_length;
        *p++ = '/';
      }
      std::memcpy(p, name, name_length + 1);
      struct stat status {};
      if (stat(candidate, &status) == 0 && S_ISREG(status.st_mode) &&
          faccessat(AT_FDCWD, candidate, X_OK, AT_EACCESS) == 0) {
        return true;
      }
    }
    if (*end == '\0') return false;
    entry = end + 1;
  }
}

// Keeps every descriptor above stderr from the child, whether or not the
// host opened it close-on-exec (glibc 2.34 and later).
bool close_inherited(posix_spawn_file_actions_t& actions) noexcept {
  return posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
}

// Waits until the child has ended, and reaps it if nobody else has. A host
// that ignores SIGCHLD has its children reaped by the kernel: waitpid on the
// pid still blocks until the child ends, then fails with ECHILD. A host
// handler that reaps with waitpid(-1) may take the child first: ours then
// fails with ECHILD as well, again only once the child has ended. So neither
// needs SIGCHLD changed, which would be process-wide and could make the host
// lose the status of its own children meanwhile.
void wait_for(pid_t child) noexcept {
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, 0) != -1 || errno != EINTR) return;
  }
}

// Starts the program and waits for it; false when it could not be started.
bool run_and_wait(const char* const* argv) noexcept {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  const bool ready =
      close_inherited(actions) &&
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
      posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
      posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
      posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  pid_t child = -1;
  const int failure = ready ? posix_spawnp(&child, argv[0], &actions, &attributes,
                                           const_cast<char* const*>(argv), environ)
                            : -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) return false;
  wait_for(child);
  return true;
}

// Whether the child's character set, from the environment it inherits, is
// UTF-8.
bool child_locale_is_utf8() noexcept {
  const char* locale = "C";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (has_value(variable)) {
      locale = std::getenv(variable);
      break;
    }
  }
  return strcasestr(locale, "utf-8") != nullptr || strcasestr(locale, "utf8") != nullptr;
}

// The host's active window, read at most once per notice.
class attachment {
 public:
  explicit attachment(bool x11) noexcept : known_(!x11) {}

  // The window's id in decimal, or null when the box stays unattached.
  const char* window() noexcept {
    if (!known_) {
      known_ = true;
      if (const std::uint32_t id = x11::own_active_window(); id != 0) {
        *std::to_chars(digits_, digits_ + sizeof digits_ - 1, id).ptr = '\0';
        std::memcpy(zenity_, "--attach=", 9);
        std::memcpy(zenity_ + 9, digits_, sizeof digits_);
      }
    }
    return digits_[0] != '\0' ? digits_ : nullptr;
  }
  const char* zenity_option() noexcept { return window() != nullptr ? zenity_ : nullptr; }

 private:
  bool known_;
  char digits_[16] = {};
  char zenity_[9 + 16] = {};
};

}  // namespace

void linux_notice::show(std::string_view title, std::string_view text) noexcept {
  const bool x11 = has_value("DISPLAY");
  if (!x11 && !has_value("WAYLAND_DISPLAY")) return;

  if (title.size() > (SIZE_MAX / 4) || text.size() > (SIZE_MAX / 4)) return;
  char* const storage = static_cast<char*>(std::malloc(3 * (title.size() + text.size()) + 2));
  if (storage == nullptr) return;
  const char* const title_utf8 = storage;
  char* const text_utf8 = to_utf8(title, storage);
  to_utf8(text, text_utf8);

  attachment host_window(x11);
  bool shown = false;
  if (on_path("zenity")) {
    const char* argv[] = {"zenity",  "--info",      "--title", title_utf8, "--text",
                          text_utf8, "--no-markup", nullptr,   nullptr};
    argv[7] = host_window.zenity_option();
    shown = run_and_wait(argv);
  }
  if (!shown && on_path("kdialog")) {
    const char* argv[] = {"kdialog", "--title", title_utf8, "--msgbox",
                          text_utf8, nullptr,   nullptr,    nullptr};
    if (const char* window = host_window.window()) {
      argv[5] = "--attach";
      argv[6] = window;
    }
    shown = run_and_wait(argv);
  }
  // xmessage is an X client only. Its window title is the -title text, put
  // as UTF8_STRING whatever the locale. Its text widget is switched to
  // multibyte text only in a UTF-8 locale: in another it would then show
  // nothing, while without the switch it draws the bytes one by one. Return
  // presses OK, as on the box's default button.
  if (!shown && x11 && on_path("xmessage")) {
    const char* argv[] = {"xmessage", "-title", title_utf8,
                          "-buttons", "OK",     "-default",
                          "OK",       "-xrm",   "*titleEncoding: UTF8_STRING",
                          nullptr,    nullptr,  nullptr,
                          nullptr};
    std::size_t next = 9;
    if (child_locale_is_utf8()) {
      argv[next++] = "-xrm";
      argv[next++] = "*international: true";
    }
    argv[next] = text_utf8;
    shown = run_and_wait(argv);
  }
  std::free(storage);
}

}  // namespace systemepc::platform
