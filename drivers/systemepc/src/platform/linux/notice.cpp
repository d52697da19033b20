// The calibration notice on Linux. No GUI toolkit is linked: the box is
// shown by the desktop's own dialog program, tried in the order zenity,
// kdialog, xmessage, until one shows it. Without a window system (neither
// DISPLAY nor WAYLAND_DISPLAY set) or without any of the programs, show()
// returns at once; on an X display that takes the connection and does not
// answer, once the wait for it is over.
//
// The programs get the host's environment with two changes at most. zenity
// and kdialog refuse or garble UTF-8 arguments unless their locale exists and
// is UTF-8, which hosts started by services, cron or `env -i` rarely have:
// such a child gets LC_ALL set to a UTF-8 locale that is installed. And when
// the box goes to Wayland because the X display is silent, the child gets no
// DISPLAY: a kdialog on Qt's xcb platform, or a zenity under GDK_BACKEND=x11,
// would connect to it and wait for ever. The host's own environment is never
// touched.
#include "platform/linux/notice.h"

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>

#include "memory/memory.h"
#include "platform/linux/x11_active_window.h"
#include "textnum/cp1252.h"

namespace systemepc::platform {

namespace {

bool has_value(const char* const* envp, const char* name) noexcept {
  const char* value = environment_value(envp, name);
  return value != nullptr && *value != '\0';
}

// --- Texts ---------------------------------------------------------------

// Writes the UTF-8 form of a Windows-1252 text and its NUL at out (room for
// utf8_max_per_byte bytes per input byte and one); a NUL in the text ends
// it, as it would end the C string. The five bytes the code page leaves
// undefined keep their Latin-1 value (U+0081 ...), as Windows' own
// conversion does. Returns the byte after the NUL.
char* to_utf8(std::string_view text, char* out) noexcept {
  out = textnum::write_utf8(text, out, textnum::undefined_byte::latin1);
  *out++ = '\0';
  return out;
}

// The Latin-1 form, up to the first NUL: the text's own bytes, except that
// 0x80-0x9F, which Latin-1 has no letters for, become '?'. Returns the byte
// after the NUL.
char* to_latin1(std::string_view text, char* out) noexcept {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    *out++ = byte >= 0x80 && byte < 0xA0 ? '?' : c;
  }
  *out++ = '\0';
  return out;
}

// --- The child's locale --------------------------------------------------

// The categories setlocale(LC_ALL, "") reads; it fails, leaving the program
// in the "C" locale, when any of them names a locale that is not installed.
constexpr const char* locale_categories[] = {
    "LC_CTYPE", "LC_NUMERIC", "LC_TIME",    "LC_COLLATE",   "LC_MONETARY",    "LC_MESSAGES",
    "LC_PAPER", "LC_NAME",    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// The locale name a category takes in this environment: LC_ALL, the
// category's own variable, LANG, the first that is set and not empty; "C"
// when none is.
const char* category_locale(const char* const* envp, const char* category) noexcept {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = environment_value(envp, name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// Whether a program that sets its locale from this environment gets every
// category, with UTF-8 characters.
bool takes_utf8(const notice_calls& calls, const char* const* envp) noexcept {
  const char* ctype = category_locale(envp, "LC_CTYPE");
  if (calls.locale(calls.context, ctype) != locale_support::utf8) return false;
  for (const char* category : locale_categories) {
    const char* name = category_locale(envp, category);
    if (std::strcmp(name, ctype) != 0 &&
        calls.locale(calls.context, name) == locale_support::missing) {
      return false;
    }
  }
  return true;
}

// "LC_ALL=" and the name of an installed UTF-8 locale, written to out:
// the language of the host's LC_CTYPE locale in UTF-8 where it exists
// (fr_FR@euro: fr_FR.UTF-8), else C.UTF-8, else en_US.UTF-8. False when none
// of them is installed.
constexpr std::size_t lc_all_room = 64;
bool utf8_lc_all(const notice_calls& calls, const char* const* envp, char* out) noexcept {
  constexpr std::string_view prefix = "LC_ALL=";
  constexpr std::string_view suffix = ".UTF-8";
  char* const name = out + prefix.size();
  std::memcpy(out, prefix.data(), prefix.size());

  const char* ctype = category_locale(envp, "LC_CTYPE");
  std::size_t language = 0;
  while (ctype[language] != '\0' && ctype[language] != '.' && ctype[language] != '@') ++language;
  const std::string_view own(ctype, language);
  const bool plain_language =
      language > 0 && language + prefix.size() + suffix.size() < lc_all_room && own != "C" &&
      own != "POSIX" && own.find('/') == std::string_view::npos;
  if (plain_language) {
    std::memcpy(name, own.data(), own.size());
    std::memcpy(name + own.size(), suffix.data(), suffix.size() + 1);
    if (calls.locale(calls.context, name) == locale_support::utf8) return true;
  }
  for (const char* fallback : {"C.UTF-8", "en_US.UTF-8"}) {
    std::memcpy(name, fallback, std::strlen(fallback) + 1);
    if (calls.locale(calls.context, name) == locale_support::utf8) return true;
  }
  return false;
}

// --- Endings -------------------------------------------------------------

// Whether the program's ending means the box was shown and then closed.
// zenity and kdialog exit with 0 for OK and 1 for Esc or the window's close
// button; xmessage is given 0 for its OK button and exits with 1 when the
// window manager closes it. Any other status is a failure of the program's
// own (zenity's 255 for arguments it refuses, kdialog's 254 and 255), as are
// not starting and a crash signal: the next program is then tried. xmessage's
// own failures exit with 1 as well, but nothing comes after it. Any other
// signal means someone ended the box on purpose (Ctrl-C, the session
// closing), and an ending whose status the host's SIGCHLD handling took
// shows no failure: neither brings up another box.
bool box_closed(child_ending ending) noexcept {
  switch (ending.how) {
    case child_ending::kind::not_started:
      return false;
    case child_ending::kind::exited:
      return ending.value == 0 || ending.value == 1;
    case child_ending::kind::killed:
      switch (ending.value) {
        case SIGABRT:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGSEGV:
        case SIGSYS:
        case SIGTRAP:
          return false;
        default:
          return true;
      }
    case child_ending::kind::unseen:
      return true;
  }
  return true;
}

// The host's active window as the programs' options name it.
class attachment {
 public:
  explicit attachment(std::uint32_t id) noexcept {
    if (id == 0) return;
    *std::to_chars(digits_, digits_ + sizeof digits_ - 1, id).ptr = '\0';
    std::memcpy(zenity_, "--attach=", 9);
    std::memcpy(zenity_ + 9, digits_, sizeof digits_);
  }

  // The window's id in decimal, or null when the box stays unattached.
  const char* window() const noexcept { return digits_[0] != '\0' ? digits_ : nullptr; }
  const char* zenity_option() const noexcept { return window() != nullptr ? zenity_ : nullptr; }

 private:
  char digits_[16] = {};
  char zenity_[9 + 16] = {};
};

// --- The system's calls --------------------------------------------------

constexpr const char* no_variables[] = {nullptr};

const char* const* host_environment(void* /*context*/) noexcept {
  return environ != nullptr ? environ : no_variables;  // null after clearenv()
}

child_ending run_program(void* /*context*/, const char* const* argv,
                         const char* const* envp) noexcept {
  return run_child(argv, envp);
}

locale_support installed_locale(void* /*context*/, const char* name) noexcept {
  const locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
  if (locale == nullptr) return locale_support::missing;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8 ? locale_support::utf8 : locale_support::other_charset;
}

x11::host_window active_window(void* /*context*/) noexcept { return x11::own_active_window(); }

}  // namespace

const notice_calls system_notice_calls = {nullptr, host_environment, run_program, active_window,
                                          installed_locale};

void linux_notice::show(std::string_view title, std::string_view text) noexcept {
  const notice_calls& calls = *calls_;
  const char* const* host = calls.environment(calls.context);
  bool x11 = has_value(host, "DISPLAY");
  const bool wayland = has_value(host, "WAYLAND_DISPLAY");
  if (!x11 && !wayland) return;

  // On X, the host's window, looked up once. A display that takes the
  // connection and then says nothing would hold every dialog program for
  // ever: no box is shown on it, only on Wayland, if there is one.
  x11::host_window found{0, false};
  if (x11) {
    found = calls.active_window(calls.context);
    if (found.display_silent) {
      if (!wayland) return;
      x11 = false;
    }
  }
  const attachment host_window(found.display_silent ? 0 : found.id);

  // One block: the child's environment (the host's entries, LC_ALL in place
  // of any the host has, without DISPLAY when that is silent, a null), its
  // LC_ALL entry, then the texts: the title and the text in UTF-8, the text
  // in Latin-1, each with its NUL.
  std::size_t variables = 0;
  while (host[variables] != nullptr) ++variables;
  static_assert(textnum::utf8_max_per_byte <= 4, "the bounds below keep the sum within size_t");
  if (title.size() > SIZE_MAX / 16 || text.size() > SIZE_MAX / 16 ||
      variables > SIZE_MAX / (4 * sizeof(char*))) {
    return;
  }
  const std::size_t pointers = (variables + 2) * sizeof(const char*);
  const std::size_t texts = textnum::utf8_max_per_byte * title.size() + 1 +
                            textnum::utf8_max_per_byte * text.size() + 1 + text.size() + 1;
  void* const block = memory::allocate(pointers + lc_all_room + texts);
  if (block == nullptr) return;
  const char** const child_environment = static_cast<const char**>(block);
  char* const lc_all = static_cast<char*>(block) + pointers;
  char* const title_utf8 = lc_all + lc_all_room;
  char* const text_utf8 = to_utf8(title, title_utf8);
  char* const text_latin1 = to_utf8(text, text_utf8);
  to_latin1(text, text_latin1);

  const char* const* envp = host;
  const bool host_utf8 = takes_utf8(calls, host);
  const bool set_lc_all = !host_utf8 && utf8_lc_all(calls, host, lc_all);
  const bool drop_display = found.display_silent;  // reached only beside Wayland
  if (set_lc_all || drop_display) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < variables; ++i) {
      if (set_lc_all && std::strncmp(host[i], "LC_ALL=", 7) == 0) continue;
      if (drop_display && std::strncmp(host[i], "DISPLAY=", 8) == 0) continue;
      child_environment[kept++] = host[i];
    }
    if (set_lc_all) child_environment[kept++] = lc_all;
    child_environment[kept] = nullptr;
    envp = child_environment;
  }
  const bool utf8 = host_utf8 || set_lc_all;

  bool closed = false;
  {
    const char* argv[] = {"zenity",  "--info",      "--title", title_utf8, "--text",
                          text_utf8, "--no-markup", nullptr,   nullptr};
    argv[7] = host_window.zenity_option();
    closed = box_closed(calls.run(calls.context, argv, envp));
  }
  if (!closed) {
    const char* argv[] = {"kdialog", "--title", title_utf8, "--msgbox",
                          text_utf8, nullptr,   nullptr,    nullptr};
    if (const char* window = host_window.window()) {
      argv[5] = "--attach";
      argv[6] = window;
    }
    closed = box_closed(calls.run(calls.context, argv, envp));
  }
  // xmessage is an X client only. Its title is put as UTF8_STRING whatever
  // the locale. Its text widget takes multibyte text in the locale's own
  // encoding when switched to international mode, and shows nothing where
  // that locale is missing; without the switch it draws each byte as a
  // Latin-1 letter. So: UTF-8 and the switch in a UTF-8 locale, Latin-1
  // without it where no UTF-8 locale is installed. Return presses OK.
  if (!closed && x11) {
    const char* argv[] = {"xmessage",
                          "-title",
                          title_utf8,
                          "-buttons",
                          "OK:0",
                          "-default",
                          "OK",
                          "-xrm",
                          "*titleEncoding: UTF8_STRING",
                          "-xrm",
                          "*international: true",
                          text_utf8,
                          nullptr};
    if (!utf8) {
      argv[9] = text_latin1;
      argv[10] = nullptr;
    }
    calls.run(calls.context, argv, envp);
  }
  memory::release(block);
}

}  // namespace systemepc::platform
