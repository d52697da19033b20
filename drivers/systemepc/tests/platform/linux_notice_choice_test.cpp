// The Linux calibration notice's choices, against a recording fake of its
// system calls: which dialog program runs, with which arguments and which
// environment, and which endings make it try the next one. No process is
// started.
#include <locale.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/linux/notice.h"

namespace systemepc::platform {
namespace {

// The library holds one instance for its whole life: nothing may run at load
// or at unload.
static_assert(std::is_trivially_destructible_v<linux_notice>);
[[maybe_unused]] constinit linux_notice constant_notice;

using strings = std::vector<std::string>;

constexpr std::string_view title_1252 = "Message envoy\xE9 par calibration";
constexpr std::string_view text_1252 =
    "(cet exemple n'a aucune action r\xE9"
    "elle)";
const std::string title_utf8 = "Message envoy\xC3\xA9 par calibration";
const std::string text_utf8 =
    "(cet exemple n'a aucune action r\xC3\xA9"
    "elle)";

const strings zenity_argv = {"zenity", "--info",  "--title",    title_utf8,
                             "--text", text_utf8, "--no-markup"};
const strings kdialog_argv = {"kdialog", "--title", title_utf8, "--msgbox", text_utf8};
const strings xmessage_argv = {"xmessage",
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
                               text_utf8};
// Where no UTF-8 locale is installed: the text's Latin-1 bytes, as drawn
// without the multibyte switch.
const strings xmessage_latin1_argv = {"xmessage",
                                      "-title",
                                      title_utf8,
                                      "-buttons",
                                      "OK:0",
                                      "-default",
                                      "OK",
                                      "-xrm",
                                      "*titleEncoding: UTF8_STRING",
                                      std::string(text_1252)};

constexpr child_ending exited(int status) { return {child_ending::kind::exited, status}; }
constexpr child_ending killed(int signal) { return {child_ending::kind::killed, signal}; }
constexpr child_ending not_started{child_ending::kind::not_started, 0};
constexpr child_ending unseen{child_ending::kind::unseen, 0};

// The system as the notice sees it: an environment, programs that end as
// told (closed with OK unless told otherwise), installed locales, the host's
// active window; every call recorded.
struct fake_system {
  strings environment = {"PATH=/usr/bin:/bin", "DISPLAY=:4999", "LANG=fr_FR.UTF-8"};
  std::map<std::string, child_ending> endings;
  std::map<std::string, locale_support> locales = {{"C", locale_support::other_charset},
                                                   {"POSIX", locale_support::other_charset},
                                                   {"C.UTF-8", locale_support::utf8},
                                                   {"fr_FR.UTF-8", locale_support::utf8}};
  std::uint32_t active_window = 0;
  bool display_silent = false;

  struct run {
    strings argv;
    strings envp;
  };
  std::vector<run> runs;
  int window_lookups = 0;

  std::vector<const char*> pointers;  // the environment as handed out

  strings programs_run() const {
    strings names;
    for (const run& r : runs) names.push_back(r.argv.at(0));
    return names;
  }
};

fake_system& fake_of(void* context) { return *static_cast<fake_system*>(context); }

strings copy(const char* const* list) {
  strings out;
  for (; *list != nullptr; ++list) out.emplace_back(*list);
  return out;
}

const char* const* fake_environment(void* context) noexcept {
  fake_system* const fake = &fake_of(context);
  fake->pointers.clear();
  for (const std::string& entry : fake->environment) fake->pointers.push_back(entry.c_str());
  fake->pointers.push_back(nullptr);
  return fake->pointers.data();
}

child_ending fake_run(void* context, const char* const* argv, const char* const* envp) noexcept {
  fake_system* const fake = &fake_of(context);
  fake->runs.push_back({copy(argv), copy(envp)});
  const auto ending = fake->endings.find(argv[0]);
  return ending != fake->endings.end() ? ending->second : exited(0);
}

x11::host_window fake_active_window(void* context) noexcept {
  ++fake_of(context).window_lookups;
  return {fake_of(context).active_window, fake_of(context).display_silent};
}

locale_support fake_locale(void* context, const char* name) noexcept {
  const std::map<std::string, locale_support>& locales = fake_of(context).locales;
  const auto found = locales.find(name);
  return found != locales.end() ? found->second : locale_support::missing;
}

class notice_choice : public ::testing::Test {
 protected:
  void show(std::string_view title = title_1252, std::string_view text = text_1252) {
    const notice_calls calls = {&system_, fake_environment, fake_run, fake_active_window,
                                fake_locale};
    linux_notice notice(calls);
    notice.show(title, text);
  }
  const fake_system::run& only_run() const {
    static const fake_system::run none;
    EXPECT_EQ(system_.runs.size(), 1u);
    return system_.runs.empty() ? none : system_.runs.front();
  }

  fake_system system_;
};

// --- Which program, and when the next one is tried ----------------------

struct ending_case {
  const char* name;
  std::map<std::string, child_ending> endings;
  strings expected;
};
void PrintTo(const ending_case& c, std::ostream* os) { *os << c.name; }

class program_order : public notice_choice, public ::testing::WithParamInterface<ending_case> {};

TEST_P(program_order, tries_the_next_program_only_after_a_failure_of_its_own) {
  system_.endings = GetParam().endings;

  show();

  EXPECT_EQ(system_.programs_run(), GetParam().expected);
  const std::map<std::string, strings> argv = {
      {"zenity", zenity_argv}, {"kdialog", kdialog_argv}, {"xmessage", xmessage_argv}};
  for (const auto& run : system_.runs) EXPECT_EQ(run.argv, argv.at(run.argv.at(0)));
}

const strings zenity_only = {"zenity"};
const strings up_to_kdialog = {"zenity", "kdialog"};
const strings all_three = {"zenity", "kdialog", "xmessage"};

INSTANTIATE_TEST_SUITE_P(
    linux_notice, program_order,
    ::testing::Values(
        ending_case{"closed_with_ok", {}, zenity_only},
        ending_case{"closed_with_esc_or_the_close_button", {{"zenity", exited(1)}}, zenity_only},
        ending_case{
            "status_taken_by_the_hosts_sigchld_handling", {{"zenity", unseen}}, zenity_only},
        ending_case{"ended_by_a_signal_on_purpose", {{"zenity", killed(SIGTERM)}}, zenity_only},
        ending_case{"ended_by_ctrl_c", {{"zenity", killed(SIGINT)}}, zenity_only},
        ending_case{"not_installed", {{"zenity", not_started}}, up_to_kdialog},
        // What zenity answers to arguments it cannot take in its locale.
        ending_case{"refuses_its_arguments", {{"zenity", exited(255)}}, up_to_kdialog},
        ending_case{"another_error_status", {{"zenity", exited(2)}}, up_to_kdialog},
        ending_case{"crashed", {{"zenity", killed(SIGSEGV)}}, up_to_kdialog},
        ending_case{"aborted", {{"zenity", killed(SIGABRT)}}, up_to_kdialog},
        ending_case{
            "kdialog_closed", {{"zenity", not_started}, {"kdialog", exited(1)}}, up_to_kdialog},
        ending_case{"kdialog_missing_argument",
                    {{"zenity", exited(255)}, {"kdialog", exited(254)}},
                    all_three},
        ending_case{"none_installed",
                    {{"zenity", not_started}, {"kdialog", not_started}, {"xmessage", not_started}},
                    all_three},
        ending_case{"xmessage_closed_by_the_window_manager",
                    {{"zenity", not_started}, {"kdialog", not_started}, {"xmessage", exited(1)}},
                    all_three}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The child's locale --------------------------------------------------

struct locale_case {
  const char* name;
  strings locale_variables;           // the host's, besides PATH and DISPLAY
  std::optional<std::string> lc_all;  // what the child gets instead; none: the host's as they are
  strings installed_utf8;             // UTF-8 locales installed, besides the C ones
  bool multibyte = true;              // xmessage takes the UTF-8 text
};
void PrintTo(const locale_case& c, std::ostream* os) { *os << c.name; }

class child_locale : public notice_choice, public ::testing::WithParamInterface<locale_case> {};

// zenity and kdialog need an installed UTF-8 locale to take the texts; the
// child gets one when the host's environment does not give it one, and the
// host's environment is never changed.
TEST_P(child_locale, every_program_gets_an_installed_utf8_locale) {
  const locale_case& c = GetParam();
  system_.environment = {"PATH=/usr/bin:/bin", "DISPLAY=:4999"};
  system_.environment.insert(system_.environment.end(), c.locale_variables.begin(),
                             c.locale_variables.end());
  system_.locales.erase("C.UTF-8");
  system_.locales.erase("fr_FR.UTF-8");
  system_.locales["fr_FR.ISO-8859-1"] = locale_support::other_charset;
  for (const std::string& name : c.installed_utf8) system_.locales[name] = locale_support::utf8;
  const strings host = system_.environment;
  for (const char* program : {"zenity", "kdialog"}) system_.endings[program] = exited(255);

  show();

  strings expected = host;
  if (c.lc_all) {
    std::erase_if(expected, [](const std::string& v) { return v.starts_with("LC_ALL="); });
    expected.push_back("LC_ALL=" + *c.lc_all);
  }
  ASSERT_EQ(system_.programs_run(), all_three);
  for (const auto& run : system_.runs) EXPECT_EQ(run.envp, expected) << run.argv[0];
  EXPECT_EQ(system_.environment, host);
  EXPECT_EQ(system_.runs.back().argv, c.multibyte ? xmessage_argv : xmessage_latin1_argv);
}

const strings c_utf8 = {"C.UTF-8"};
const strings french_too = {"C.UTF-8", "fr_FR.UTF-8"};

INSTANTIATE_TEST_SUITE_P(
    linux_notice, child_locale,
    ::testing::Values(
        locale_case{"lang_utf8_installed", {"LANG=fr_FR.UTF-8"}, std::nullopt, french_too},
        locale_case{"lc_all_c", {"LC_ALL=C", "LANG=fr_FR.UTF-8"}, "C.UTF-8", french_too},
        locale_case{"lc_all_posix", {"LC_ALL=POSIX"}, "C.UTF-8", c_utf8},
        locale_case{"nothing_set", {}, "C.UTF-8", c_utf8},
        locale_case{"lang_c", {"LANG=C"}, "C.UTF-8", c_utf8},
        locale_case{"not_installed", {"LANG=de_DE.UTF-8"}, "C.UTF-8", c_utf8},
        locale_case{"modifier_not_installed", {"LANG=fr_FR@euro"}, "fr_FR.UTF-8", french_too},
        locale_case{
            "other_charset_installed", {"LANG=fr_FR.ISO-8859-1"}, "fr_FR.UTF-8", french_too},
        locale_case{
            "lc_ctype_utf8_over_lang_c", {"LC_CTYPE=C.UTF-8", "LANG=C"}, std::nullopt, c_utf8},
        locale_case{"empty_lc_all_is_unset", {"LC_ALL=", "LC_CTYPE=C.UTF-8"}, std::nullopt, c_utf8},
        // setlocale(LC_ALL, "") fails as a whole on one missing category.
        locale_case{"another_category_not_installed",
                    {"LANG=fr_FR.UTF-8", "LC_TIME=de_DE.UTF-8"},
                    "fr_FR.UTF-8",
                    french_too},
        locale_case{"lc_all_overrides_the_rest",
                    {"LC_ALL=C", "LC_CTYPE=fr_FR.UTF-8", "LANG=fr_FR.UTF-8"},
                    "C.UTF-8",
                    french_too},
        locale_case{"only_en_us", {"LANG=de_DE.UTF-8"}, "en_US.UTF-8", {"en_US.UTF-8"}},
        locale_case{
            "c_utf8_before_en_us", {"LANG=de_DE.UTF-8"}, "C.UTF-8", {"en_US.UTF-8", "C.UTF-8"}},
        // A locale read from a file is never made up from the host's path.
        locale_case{"a_path",
                    {"LANG=/srv/locales/fr_FR"},
                    "C.UTF-8",
                    {"C.UTF-8", "/srv/locales/fr_FR.UTF-8"}},
        // LC_ALL= and the language and .UTF-8 fill the room for the entry.
        locale_case{"the_longest_language_that_fits",
                    {"LANG=" + std::string(50, 'x') + "@euro"},
                    std::string(50, 'x') + ".UTF-8",
                    {"C.UTF-8", std::string(50, 'x') + ".UTF-8"}},
        locale_case{"a_language_one_longer",
                    {"LANG=" + std::string(51, 'x') + "@euro"},
                    "C.UTF-8",
                    {"C.UTF-8", std::string(51, 'x') + ".UTF-8"}},
        // A variable whose name only begins so is another variable.
        locale_case{"a_longer_name_is_not_lc_all",
                    {"LC_ALL_OLD=C", "LANG=fr_FR.UTF-8"},
                    std::nullopt,
                    french_too},
        locale_case{"lc_all_replaced_and_a_longer_name_kept",
                    {"LC_ALL=C", "LC_ALLX=C", "LANG=fr_FR.UTF-8"},
                    "C.UTF-8",
                    french_too},
        locale_case{"no_utf8_locale_at_all", {"LANG=C"}, std::nullopt, {}, false},
        locale_case{
            "no_utf8_locale_other_charset", {"LANG=fr_FR.ISO-8859-1"}, std::nullopt, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Texts ---------------------------------------------------------------

// Windows-1252 0x80-0x9F in UTF-8; the five bytes the code page leaves
// undefined keep their Latin-1 value.
constexpr const char* cp1252_80_9f[32] = {
    "\u20AC", "\u0081", "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021",
    "\u02C6", "\u2030", "\u0160", "\u2039", "\u0152", "\u008D", "\u017D", "\u008F",
    "\u0090", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
    "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "\u009D", "\u017E", "\u0178"};

std::string expected_utf8(unsigned char byte) {
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  if (byte < 0xA0) return cp1252_80_9f[byte - 0x80];
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

TEST_F(notice_choice, hands_every_byte_over_as_utf8) {
  std::string text;
  std::string expected;
  for (int byte = 1; byte < 256; ++byte) {
    text += static_cast<char>(byte);
    expected += expected_utf8(static_cast<unsigned char>(byte));
  }

  show("\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF", text);

  const strings& argv = only_run().argv;
  ASSERT_EQ(argv.size(), zenity_argv.size());
  EXPECT_EQ(argv[3],
            "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC5\xB8\xC2\xA0\xC3\xBF");
  EXPECT_EQ(argv[5], expected);
}

// Texts whose every byte takes three bytes in UTF-8, the longest form, in
// one block with the child's environment: run under ASan and memcheck, a
// block short of a byte shows.
TEST_F(notice_choice, texts_of_the_longest_utf8_form_fit_their_block) {
  system_.environment = {"PATH=/usr/bin:/bin", "DISPLAY=:4999", "LC_ALL=C"};
  system_.endings = {{"zenity", exited(255)}, {"kdialog", exited(255)}};
  for (const std::size_t length : {std::size_t{1}, std::size_t{127}, std::size_t{4096}}) {
    SCOPED_TRACE(length);
    system_.runs.clear();
    const std::string title(length, '\x80');  // the euro sign, U+20AC
    const std::string text(length, '\x99');   // the trade mark sign, U+2122
    std::string title_expected;
    std::string text_expected;
    for (std::size_t i = 0; i < length; ++i) {
      title_expected += "\xE2\x82\xAC";
      text_expected += "\xE2\x84\xA2";
    }

    show(title, text);

    ASSERT_EQ(system_.programs_run(), all_three);
    EXPECT_EQ(system_.runs[0].argv[3], title_expected);
    EXPECT_EQ(system_.runs[0].argv[5], text_expected);
    EXPECT_EQ(system_.runs[2].argv.back(), text_expected);
    EXPECT_EQ(system_.runs[0].envp.back(), "LC_ALL=C.UTF-8");
  }
  // Where no UTF-8 locale exists, xmessage's Latin-1 copy is in the block too.
  system_.locales.erase("C.UTF-8");
  system_.locales.erase("fr_FR.UTF-8");
  system_.runs.clear();
  show(std::string(4096, '\x80'), std::string(4096, '\x99'));
  ASSERT_EQ(system_.programs_run(), all_three);
  EXPECT_EQ(system_.runs[2].argv.back(), std::string(4096, '?'));
}

// Latin-1 has no letters at 0x80-0x9F; every other byte is its own.
TEST_F(notice_choice, hands_xmessage_latin1_where_no_utf8_locale_exists) {
  system_.locales.erase("C.UTF-8");
  system_.locales.erase("fr_FR.UTF-8");
  system_.endings = {{"zenity", not_started}, {"kdialog", not_started}};
  std::string text;
  std::string expected;
  for (int byte = 1; byte < 256; ++byte) {
    text += static_cast<char>(byte);
    expected += byte >= 0x80 && byte < 0xA0 ? '?' : static_cast<char>(byte);
  }

  show(title_1252, text);

  ASSERT_EQ(system_.programs_run(), all_three);
  EXPECT_EQ(system_.runs.back().argv.back(), expected);
  EXPECT_EQ(system_.runs.back().argv[2], title_utf8) << "the title stays UTF-8";
}

TEST_F(notice_choice, ends_each_text_at_its_first_nul) {
  system_.locales.erase("C.UTF-8");
  system_.locales.erase("fr_FR.UTF-8");
  system_.endings = {{"zenity", exited(255)}, {"kdialog", exited(255)}};

  show(std::string_view("ab\0cd", 5), std::string_view("\xE9\0x", 3));

  ASSERT_EQ(system_.programs_run(), all_three);
  EXPECT_EQ(system_.runs[0].argv[3], "ab");
  EXPECT_EQ(system_.runs[0].argv[5], "\xC3\xA9");
  EXPECT_EQ(system_.runs[1].argv[4], "\xC3\xA9");
  EXPECT_EQ(system_.runs[2].argv.back(), "\xE9");
}

// --- Without a window system ---------------------------------------------

struct session_case {
  const char* name;
  strings display_variables;
  strings expected;
  bool display_silent = false;  // the X display takes the connection and does not answer
};
void PrintTo(const session_case& c, std::ostream* os) { *os << c.name; }

class session : public notice_choice, public ::testing::WithParamInterface<session_case> {};

TEST_P(session, starts_only_what_the_window_system_can_show) {
  system_.environment = {"PATH=/usr/bin:/bin", "LANG=fr_FR.UTF-8"};
  for (const std::string& v : GetParam().display_variables) system_.environment.push_back(v);
  system_.active_window = 77;
  system_.display_silent = GetParam().display_silent;
  // Every program fails: each one the session allows is tried.
  for (const char* program : {"zenity", "kdialog", "xmessage"}) {
    system_.endings[program] = exited(255);
  }

  show();

  EXPECT_EQ(system_.programs_run(), GetParam().expected);
  const bool x11 =
      std::find(GetParam().display_variables.begin(), GetParam().display_variables.end(),
                "DISPLAY=:4999") != GetParam().display_variables.end();
  EXPECT_EQ(system_.window_lookups, x11 ? 1 : 0);
  if (!system_.runs.empty()) {
    strings zenity = zenity_argv;
    if (x11 && !GetParam().display_silent) zenity.push_back("--attach=77");
    EXPECT_EQ(system_.runs[0].argv, zenity) << "attached only on an X display that answers";
  }
  // Beside a silent X display the programs must not reach it either: a
  // kdialog on Qt's xcb platform or a zenity under GDK_BACKEND=x11 would
  // wait on it for ever. Nothing else of the environment changes.
  strings expected = system_.environment;
  if (GetParam().display_silent) {
    std::erase_if(expected, [](const std::string& v) { return v.starts_with("DISPLAY="); });
  }
  for (const auto& run : system_.runs) EXPECT_EQ(run.envp, expected) << run.argv[0];
}

INSTANTIATE_TEST_SUITE_P(
    linux_notice, session,
    ::testing::Values(
        session_case{"no_window_system", {}, {}},
        session_case{"empty_display_variables", {"DISPLAY=", "WAYLAND_DISPLAY="}, {}},
        session_case{"longer_names_only", {"DISPLAY_OLD=:4999", "WAYLAND_DISPLAYS=wayland-0"}, {}},
        // xmessage is an X client; the X window lookup is not made.
        session_case{"wayland_only", {"WAYLAND_DISPLAY=wayland-0"}, up_to_kdialog},
        session_case{"x11", {"DISPLAY=:4999"}, all_three},
        session_case{"both", {"DISPLAY=:4999", "WAYLAND_DISPLAY=wayland-0"}, all_three},
        // No program could show a box on a silent X display.
        session_case{"x11_silent", {"DISPLAY=:4999"}, {}, true},
        session_case{"x11_silent_beside_wayland",
                     {"DISPLAY=:4999", "WAYLAND_DISPLAY=wayland-0"},
                     up_to_kdialog,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both changes at once: a locale the programs cannot take and a silent X
// display beside Wayland. Every DISPLAY entry goes, a longer name stays.
TEST_F(notice_choice, drops_a_silent_display_and_sets_the_locale_in_one_environment) {
  system_.environment = {"PATH=/usr/bin:/bin",        "DISPLAY=:4999",  "LC_ALL=C",
                         "WAYLAND_DISPLAY=wayland-0", "DISPLAY_OLD=:1", "DISPLAY=:4999"};
  system_.display_silent = true;
  system_.endings = {{"zenity", exited(255)}, {"kdialog", exited(255)}};
  const strings host = system_.environment;

  show();

  ASSERT_EQ(system_.programs_run(), up_to_kdialog);
  const strings expected = {"PATH=/usr/bin:/bin", "WAYLAND_DISPLAY=wayland-0", "DISPLAY_OLD=:1",
                            "LC_ALL=C.UTF-8"};
  for (const auto& run : system_.runs) EXPECT_EQ(run.envp, expected) << run.argv[0];
  EXPECT_EQ(system_.environment, host);
}

TEST_F(notice_choice, runs_nothing_with_an_empty_environment) {
  system_.environment.clear();

  show();

  EXPECT_EQ(system_.programs_run(), strings{});
}

// --- The host's active window --------------------------------------------

TEST_F(notice_choice, attaches_zenity_and_kdialog_to_the_hosts_window) {
  system_.active_window = 4294967295u;
  system_.endings = {{"zenity", exited(255)}, {"kdialog", exited(255)}};

  show();

  ASSERT_EQ(system_.programs_run(), all_three);
  strings zenity = zenity_argv;
  zenity.push_back("--attach=4294967295");
  strings kdialog = kdialog_argv;
  kdialog.insert(kdialog.end(), {"--attach", "4294967295"});
  EXPECT_EQ(system_.runs[0].argv, zenity);
  EXPECT_EQ(system_.runs[1].argv, kdialog);
  EXPECT_EQ(system_.runs[2].argv, xmessage_argv) << "xmessage has no such option";
  EXPECT_EQ(system_.window_lookups, 1) << "looked up once per notice";
}

TEST_F(notice_choice, leaves_the_box_unattached_without_a_window_of_the_host) {
  system_.endings = {{"zenity", not_started}};

  show();

  ASSERT_EQ(system_.programs_run(), up_to_kdialog);
  EXPECT_EQ(system_.runs[0].argv, zenity_argv);
  EXPECT_EQ(system_.runs[1].argv, kdialog_argv);
}

// --- The system's locale answers -----------------------------------------

TEST(linux_notice_system_locale, tells_installed_utf8_locales_from_the_rest) {
  EXPECT_EQ(system_notice_calls.locale(system_notice_calls.context, "C"),
            locale_support::other_charset);
  EXPECT_EQ(system_notice_calls.locale(system_notice_calls.context, "POSIX"),
            locale_support::other_charset);
  EXPECT_EQ(system_notice_calls.locale(system_notice_calls.context, "xx_NOWHERE.UTF-8"),
            locale_support::missing);
  EXPECT_EQ(system_notice_calls.locale(system_notice_calls.context, "not a locale/.."),
            locale_support::missing);
  if (const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr)) {
    freelocale(utf8);
    EXPECT_EQ(system_notice_calls.locale(system_notice_calls.context, "C.UTF-8"),
              locale_support::utf8);
  }
}

}  // namespace
}  // namespace systemepc::platform
