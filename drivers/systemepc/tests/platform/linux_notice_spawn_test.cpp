// The child programs of the Linux calibration notice as real processes: the
// spawner, on both of its paths, against the stand-in fixture that reports
// its descriptors, signals, environment and arguments; then the notice
// itself with stand-ins on PATH, on a display nobody serves and on one that
// does not answer.
#include <fcntl.h>
#include <locale.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver_texts.h"
#include "linux_notice_programs.h"
#include "platform/linux/notice.h"
#include "platform/linux/spawn.h"
#include "platform/linux/x11_active_window.h"
#include "x11_display.h"

namespace systemepc::platform {

// For the checks and their messages; found by argument-dependent lookup.
bool operator==(child_ending a, child_ending b) { return a.how == b.how && a.value == b.value; }
void PrintTo(child_ending e, std::ostream* os) {
  constexpr const char* kinds[] = {"not started", "exited", "killed", "unseen"};
  *os << kinds[static_cast<int>(e.how)] << " " << e.value;
}

namespace {

namespace driver_texts = testing::driver_texts;

using testing::program_folder;
using testing::record;
using testing::scoped_environment;
using testing::strings;
using testing::fs::path;
using testing::fs::perms;

// A list of C strings ending with a null, from strings.
class c_strings {
 public:
  explicit c_strings(const strings& values) : values_(values) {
    for (const std::string& v : values_) pointers_.push_back(v.c_str());
    pointers_.push_back(nullptr);
  }
  const char* const* get() const { return pointers_.data(); }

 private:
  strings values_;
  std::vector<const char*> pointers_;
};

constexpr child_ending exited(int status) { return {child_ending::kind::exited, status}; }
constexpr child_ending killed(int signal) { return {child_ending::kind::killed, signal}; }
constexpr child_ending not_started{child_ending::kind::not_started, 0};

// --- The spawner ---------------------------------------------------------

struct method_case {
  const char* name;
  bool fallback;  // without posix_spawn_file_actions_addclosefrom_np
};
void PrintTo(const method_case& c, std::ostream* os) { *os << c.name; }

const auto both_methods =
    ::testing::Values(method_case{"close_from", false}, method_case{"fork_fallback", true});
const auto method_name = [](const auto& info) { return std::string(info.param.name); };

class spawner : public ::testing::TestWithParam<method_case> {
 protected:
  void SetUp() override {
    if (!GetParam().fallback && system_close_from() == nullptr) {
      GTEST_SKIP() << "this C library has no posix_spawn_file_actions_addclosefrom_np";
    }
  }

  // The environment a stand-in needs, and more.
  strings environment(const strings& more = {}) const {
    strings env = {"PATH=" + folder_.bin().string(), "FAKE_LOG=" + folder_.log().string()};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  child_ending run(const strings& argv, const strings& env) const {
    const c_strings args(argv);
    const c_strings variables(env);
    return run_child(args.get(), variables.get(),
                     GetParam().fallback ? nullptr : system_close_from());
  }

  program_folder folder_;
};

// Host descriptors without close-on-exec, low and high, and one with it;
// with the host's stdin closed, the first of them takes descriptor 0.
TEST_P(spawner, gives_the_child_null_stdio_and_no_host_descriptor) {
  for (const bool stdin_closed : {false, true}) {
    SCOPED_TRACE(stdin_closed ? "host stdin closed" : "host stdin open");
    const path script = folder_.install("child");
    const int saved_stdin = fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (stdin_closed) close(0);
    const path marker = folder_.root() / "host_descriptor";
    const int host_fd = open(marker.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(host_fd, 0);
    if (stdin_closed) {
      EXPECT_EQ(host_fd, 0);
    }
    ASSERT_EQ(dup2(host_fd, 200), 200);
    int host_pipe[2];
    ASSERT_EQ(pipe(host_pipe), 0);
    const int cloexec_fd = open(marker.c_str(), O_RDONLY | O_CLOEXEC);

    child_ending ending{};
    const std::string printed =
        testing::printed_by([&] { ending = run({"child"}, environment()); });

    for (int fd : {host_fd, 200, host_pipe[0], host_pipe[1], cloexec_fd}) close(fd);
    dup2(saved_stdin, 0);
    close(saved_stdin);
    EXPECT_EQ(ending, exited(0));
    EXPECT_EQ(printed, "") << "the child's output reached the host";
    ASSERT_NO_FATAL_FAILURE(testing::expect_clean_descriptors(folder_.recorded("child"), script));
  }
}

// Ignored signals and the signal mask survive exec; the child starts clean.
TEST_P(spawner, starts_the_child_with_default_signals_and_no_mask) {
  folder_.install("child");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_pipe {};
  struct sigaction old_int {};
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGINT, &ignore, &old_int);
  sigset_t host_mask;
  sigset_t old_mask;
  sigemptyset(&host_mask);
  sigaddset(&host_mask, SIGUSR1);
  sigaddset(&host_mask, SIGTERM);
  pthread_sigmask(SIG_SETMASK, &host_mask, &old_mask);

  const child_ending ending = run({"child"}, environment());

  sigset_t mask_after;
  pthread_sigmask(SIG_SETMASK, &old_mask, &mask_after);
  for (int signal_number = 1; signal_number < 32; ++signal_number) {
    EXPECT_EQ(sigismember(&mask_after, signal_number), sigismember(&host_mask, signal_number))
        << "the host's mask changed for signal " << signal_number;
  }
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  EXPECT_EQ(ending, exited(0));
  ASSERT_NO_FATAL_FAILURE(testing::expect_clean_signals(folder_.recorded("child")));
}

// The stand-in records the mask exec gave it, so that the check above can
// fail: started here with SIGUSR1 blocked, it reports it blocked.
TEST(stand_in, records_the_signal_mask_it_starts_with) {
  program_folder folder;
  const path script = folder.install("child");
  const std::string log = "FAKE_LOG=" + folder.log().string();
  const char* argv[] = {"child", nullptr};
  const char* envp[] = {log.c_str(), nullptr};
  posix_spawnattr_t attributes;
  ASSERT_EQ(posix_spawnattr_init(&attributes), 0);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  posix_spawnattr_setsigmask(&attributes, &usr1);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t quiet;  // its two lines of output go nowhere
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&quiet, 1, 2);
  pid_t child = 0;
  const int failure = posix_spawn(&child, script.c_str(), &quiet, &attributes,
                                  const_cast<char* const*>(argv), const_cast<char* const*>(envp));
  posix_spawn_file_actions_destroy(&quiet);
  posix_spawnattr_destroy(&attributes);
  ASSERT_EQ(failure, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);

  const record r = folder.recorded("child");
  ASSERT_EQ(r.signal_masks.count("SigBlk:"), 1u);
  EXPECT_EQ(r.signal_masks.at("SigBlk:") & 0x7FFFFFFFu, 1u << (SIGUSR1 - 1));
}

TEST_P(spawner, gives_the_child_exactly_its_arguments_and_environment) {
  folder_.install("child");
  const scoped_environment restore({"SYSTEMEPC_HOST_ONLY"});
  setenv("SYSTEMEPC_HOST_ONLY", "1", 1);
  const strings env = environment({"ONLY_THIS=1", "EMPTY=",
                                   "TEXT=r\xC3\xA9"
                                   "elle"});
  const strings argv = {"child", "", "two words",
                        "r\xE9"
                        "elle",
                        "--"};

  EXPECT_EQ(run(argv, env), exited(0));

  const record r = folder_.recorded("child");
  EXPECT_EQ(r.environment, env);
  EXPECT_EQ(r.argv, strings(argv.begin() + 1, argv.end()));
}

struct ending_case {
  const char* name;
  strings variables;
  child_ending expected;
};

TEST_P(spawner, reports_how_the_child_ended) {
  const std::vector<ending_case> cases = {
      {"success", {}, exited(0)},
      {"status_1", {"FAKE_EXIT=1"}, exited(1)},
      {"status_255", {"FAKE_EXIT=255"}, exited(255)},
      {"terminated", {"FAKE_SIGNAL=TERM"}, killed(SIGTERM)},
      {"killed", {"FAKE_SIGNAL=KILL"}, killed(SIGKILL)},
  };
  folder_.install("child");
  for (const ending_case& c : cases) {
    EXPECT_EQ(run({"child"}, environment(c.variables)), c.expected) << c.name;
  }
}

// Also with the host's standard descriptors closed, where the fallback's
// report pipe would otherwise land on a descriptor the child replaces.
TEST_P(spawner, starts_nothing_that_exec_would_refuse) {
  folder_.install("not_executable", perms(0644));
  testing::fs::create_directory(folder_.bin() / "a_directory");
  std::ofstream(folder_.bin() / "not_a_program") << "\x7f"
                                                    "ELF garbage";
  testing::fs::permissions(folder_.bin() / "not_a_program", perms(0755));
  const path missing_absolute = folder_.root() / "nowhere" / "child";
  const strings names = {"missing",       "not_executable",          "a_directory",
                         "not_a_program", missing_absolute.string(), ""};
  struct host_case {
    const char* what;
    std::vector<int> closed;
  };
  const host_case hosts[] = {
      {"host stdio open", {}},
      {"host stderr closed", {2}},
      {"host stdin, stdout and stderr closed", {0, 1, 2}},
      // The fallback's report pipe then has its write end on 2 exactly.
      {"host stdin and stderr closed", {0, 2}},
  };

  // Under qemu-user a failed exec after posix_spawn's clone cannot be told
  // back: the child ends with 127 instead, which the notice treats as a
  // failure too.
  const bool emulated = std::getenv("SYSTEMEPC_UNDER_EMULATOR") != nullptr;
  for (const host_case& host : hosts) {
    SCOPED_TRACE(host.what);
    std::vector<int> saved;
    for (const int fd : host.closed) {
      saved.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 10));
      close(fd);
    }
    std::vector<child_ending> endings;  // checked once the test's output is back
    for (const std::string& name : names) endings.push_back(run({name}, environment()));
    for (std::size_t i = 0; i < saved.size(); ++i) {
      dup2(saved[i], host.closed[i]);
      close(saved[i]);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (emulated && endings[i] == exited(127)) continue;
      EXPECT_EQ(endings[i], not_started) << "'" << names[i] << "'";
    }
  }
  EXPECT_EQ(folder_.programs_that_ran({"not_executable"}), strings{});
}

// The walk along PATH that posix_spawnp makes.
TEST_P(spawner, finds_the_program_as_posix_spawnp_would) {
  const path a = folder_.root() / "a";
  const path b = folder_.root() / "b";
  const path here = folder_.root() / "here";
  const std::string log = "FAKE_LOG=" + folder_.log().string();
  struct walk_case {
    const char* name;
    std::string path_variable;
    std::string program;
    std::string expected_path;  // the $0 the program saw
    strings before_path = {};   // entries ahead of PATH in the environment
  };
  program_folder::install_in(b, "prog");
  program_folder::install_in(here, "prog");
  testing::fs::create_directories(a / "dir_prog");
  program_folder::install_in(b, "dir_prog");
  program_folder::install_in(a, "plain_file_prog", perms(0644));
  program_folder::install_in(b, "plain_file_prog");
  std::string empty_then_b = ":";
  empty_then_b += b.string();
  const std::vector<walk_case> cases = {
      {"first_folder_that_has_it", b.string() + ":" + here.string(), "prog", (b / "prog").string()},
      {"skips_a_folder_without_it", a.string() + ":" + b.string(), "prog", (b / "prog").string()},
      {"skips_a_directory", a.string() + ":" + b.string(), "dir_prog", (b / "dir_prog").string()},
      {"skips_a_file_not_executable", a.string() + ":" + b.string(), "plain_file_prog",
       (b / "plain_file_prog").string()},
      {"empty_entry_is_the_working_directory", "/nonexistent:", "prog", "prog"},
      {"leading_empty_entry", empty_then_b, "prog", "prog"},
      {"name_with_a_slash_as_it_is", "/nonexistent", (b / "prog").string(), (b / "prog").string()},
      {"relative_name_with_a_slash", "/nonexistent", "./prog", "./prog"},
      {"a_longer_name_is_not_path",
       b.string(),
       "prog",
       (b / "prog").string(),
       {"PATHX=" + a.string(), "PATH_OLD=" + a.string()}},
  };
  const path saved = testing::fs::current_path();
  testing::fs::current_path(here);
  for (const walk_case& c : cases) {
    const std::string name = path(c.program).filename().string();
    testing::fs::remove(folder_.log() / (name + ".path"));
    strings env = c.before_path;
    env.insert(env.end(), {"PATH=" + c.path_variable, log});
    EXPECT_EQ(run({c.program}, env), exited(0)) << c.name;
    EXPECT_EQ(folder_.recorded(name).path, c.expected_path) << c.name;
  }
  testing::fs::current_path(saved);
}

TEST_P(spawner, looks_in_bin_and_usr_bin_without_path) {
  EXPECT_EQ(run({"sh", "-c", "exit 7"}, {"HOME=/", "PATHX=/nonexistent"}), exited(7));
  folder_.install("child");
  EXPECT_EQ(run({"child"}, {"FAKE_LOG=" + folder_.log().string()}), not_started);
}

// Runs body in a forked child and answers its exit status: 0 for success,
// else the number of the check that failed; -1 when it did not exit.
template <typename F>
int in_a_child(F body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Without PATH the program is looked for in /bin, then /usr/bin, as
// posix_spawnp does; on a merged /usr the two are one folder, so the child
// runs in a root of its own (a private mount namespace) where /bin holds a
// program that /usr/bin does not.
TEST_P(spawner, without_path_finds_a_program_only_in_bin) {
  const path jail = folder_.root() / "root";
  testing::fs::create_directory(jail);
  const bool fallback = GetParam().fallback;
  constexpr int no_namespace = 100;
  const int result = in_a_child([&]() -> int {
    const std::string uid = std::to_string(getuid());
    const std::string gid = std::to_string(getgid());
    auto write_text = [](const std::string& file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      out.close();
      return static_cast<bool>(out);
    };
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
      write_text("/proc/self/setgroups", "deny");
      if (!write_text("/proc/self/uid_map", "0 " + uid + " 1") ||
          !write_text("/proc/self/gid_map", "0 " + gid + " 1")) {
        return no_namespace;
      }
    } else if (unshare(CLONE_NEWNS) != 0) {
      return no_namespace;
    }
    const std::string root = jail.string();
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", root.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
      return no_namespace;
    }
    for (const char* folder : {"/usr", "/dev", "/bin"}) {
      if (mkdir((root + folder).c_str(), 0755) != 0) return 1;
    }
    if (mount("/usr", (root + "/usr").c_str(), "none", MS_BIND | MS_REC, nullptr) != 0 ||
        mount("/dev", (root + "/dev").c_str(), "none", MS_BIND | MS_REC, nullptr) != 0) {
      return no_namespace;
    }
    if (symlink("usr/lib", (root + "/lib").c_str()) != 0 ||
        symlink("usr/lib64", (root + "/lib64").c_str()) != 0 ||
        !write_text(root + "/bin/only_in_bin", "#!/usr/bin/sh\nexit 5\n") ||
        chmod((root + "/bin/only_in_bin").c_str(), 0755) != 0) {
      return 2;
    }
    if (chroot(root.c_str()) != 0 || chdir("/") != 0) return no_namespace;
    if (access("/usr/bin/only_in_bin", F_OK) == 0) return 3;
    const char* argv[] = {"only_in_bin", nullptr};
    const char* envp[] = {"HOME=/", nullptr};
    const child_ending ending = run_child(argv, envp, fallback ? nullptr : system_close_from());
    return ending == exited(5) ? 0 : 4;
  });
  if (result == no_namespace) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(result, 0) << "1, 2: the root could not be made; 3: /bin is /usr/bin there; 4: "
                          "the program was not found in /bin";
}

// Where no descriptor above stderr is free, the fallback's report pipe
// cannot be moved there: nothing starts, and neither end of it stays open.
// Free below stderr: stdin (the pipe's other end above stderr), or stdin
// and stdout (one end moved into the last free place, the other not).
TEST(spawner_fallback, with_no_free_descriptor_starts_nothing_and_leaks_no_pipe_end) {
  for (const int low_free : {1, 2}) {
    SCOPED_TRACE(low_free == 1 ? "stdin free" : "stdin and stdout free");
    const int result = in_a_child([low_free]() -> int {
      rlimit limit{};
      if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
      limit.rlim_cur = 64;
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
      for (int fd = 0; fd < low_free; ++fd) close(fd);
      int highest = -1;
      for (;;) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        highest = fd;
      }
      if (highest < 3) return 2;
      for (int fd = 0; fd < low_free; ++fd) close(fd);
      close(highest);
      const char* argv[] = {"sh", "-c", "exit 0", nullptr};
      const char* envp[] = {"PATH=/usr/bin:/bin", nullptr};
      if (!(run_child(argv, envp, nullptr) == not_started)) return 3;
      for (int fd = 0; fd < low_free; ++fd) {
        if (open("/dev/null", O_RDONLY | O_CLOEXEC) != fd) return 4;
      }
      return open("/dev/null", O_RDONLY | O_CLOEXEC) == highest ? 0 : 4;
    });
    EXPECT_EQ(result, 0) << "1, 2: the descriptors could not be used up; 3: a child was started; "
                            "4: a pipe end was left open";
  }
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

void reap_all(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

TEST_P(spawner, returns_only_once_the_child_has_ended_and_leaves_sigchld_alone) {
  const std::vector<wait_case> cases = {
      {"sigchld_default", sigchld::default_action, false},
      {"sigchld_ignored", sigchld::ignored, false},
      {"sigchld_handler", sigchld::reaping_handler, false},
      {"sigchld_handler_interrupts_the_wait", sigchld::reaping_handler, true},
  };
  folder_.install("child");
  for (const wait_case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::fs::remove(folder_.log() / "child.done");
    struct sigaction action {};
    action.sa_handler = c.host == sigchld::default_action ? SIG_DFL
                        : c.host == sigchld::ignored      ? SIG_IGN
                                                          : reap_all;  // no SA_RESTART
    struct sigaction old_action {};
    ASSERT_EQ(sigaction(SIGCHLD, &action, &old_action), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      // Bounded: a call that waited for every child would return, too late.
      if (c.other_ends_meanwhile) {
        usleep(200 * 1000);
      } else {
        sleep(10);
      }
      _exit(0);
    }

    const child_ending ending = run({"child"}, environment({"FAKE_SLEEP=1"}));

    // Still running: not reaped, not a zombie.
    const bool other_running = waitpid(other, nullptr, WNOHANG) == 0;
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    struct sigaction now {};
    sigaction(SIGCHLD, &old_action, &now);
    EXPECT_EQ(now.sa_handler, action.sa_handler) << "SIGCHLD was changed";
    EXPECT_TRUE(folder_.recorded("child").finished) << "returned while the child ran";
    if (!c.other_ends_meanwhile) {
      EXPECT_TRUE(other_running) << "waited for another child";
    }
    // Nothing left behind: no zombie of the child to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    switch (c.host) {
      case sigchld::default_action:
        EXPECT_EQ(ending, exited(0));
        break;
      case sigchld::ignored:
        EXPECT_EQ(ending.how, child_ending::kind::unseen);
        break;
      case sigchld::reaping_handler:
        EXPECT_TRUE(ending == exited(0) || ending.how == child_ending::kind::unseen);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(linux_notice, spawner, both_methods, method_name);

// --- The notice with stand-ins on PATH -----------------------------------

const strings dialog_programs = {"zenity", "kdialog", "xmessage"};

class notice_with_stand_ins : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PATH", folder_.bin().c_str(), 1);
    setenv("FAKE_LOG", folder_.log().c_str(), 1);
    // A display nobody serves: the box is shown, but never attached.
    setenv("DISPLAY", ":4999", 1);
    for (const char* name :
         {"WAYLAND_DISPLAY", "FAKE_SLEEP", "FAKE_EXIT", "FAKE_SIGNAL", "LC_ALL", "LC_CTYPE"}) {
      unsetenv(name);
    }
    setenv("LANG", "C.UTF-8", 1);
  }

  std::string show() {
    return testing::printed_by([] {
      linux_notice notice;
      notice.show(driver_texts::notice_title, driver_texts::notice_text);
    });
  }

  const scoped_environment environment_{{"PATH", "DISPLAY", "WAYLAND_DISPLAY", "FAKE_LOG",
                                         "FAKE_SLEEP", "FAKE_EXIT", "FAKE_SIGNAL", "LC_ALL",
                                         "LC_CTYPE", "LANG"}};
  program_folder folder_;
};

TEST_F(notice_with_stand_ins, runs_the_first_program_found_and_prints_nothing) {
  const path zenity = folder_.install("zenity");
  folder_.install("kdialog");
  folder_.install("xmessage");

  EXPECT_EQ(show(), "") << "the program's output reached the host";

  EXPECT_EQ(folder_.programs_that_ran(dialog_programs), strings{"zenity"});
  const record r = folder_.recorded("zenity");
  EXPECT_EQ(r.argv,
            (strings{"--info", "--title", std::string(driver_texts::notice_title_utf8), "--text",
                     std::string(driver_texts::notice_text_utf8), "--no-markup"}));
  EXPECT_TRUE(r.finished);
  ASSERT_NO_FATAL_FAILURE(testing::expect_clean_descriptors(r, zenity));
  ASSERT_NO_FATAL_FAILURE(testing::expect_clean_signals(r));
}

TEST_F(notice_with_stand_ins, skips_a_zenity_that_is_not_executable) {
  folder_.install("zenity", perms(0644));
  folder_.install("kdialog");

  show();

  EXPECT_EQ(folder_.programs_that_ran(dialog_programs), strings{"kdialog"});
}

TEST_F(notice_with_stand_ins, tries_the_next_program_when_one_fails) {
  for (const std::string& name : dialog_programs) folder_.install(name);
  setenv("FAKE_EXIT", "255", 1);

  show();

  EXPECT_EQ(folder_.programs_that_ran(dialog_programs), dialog_programs);
}

TEST_F(notice_with_stand_ins, gives_the_program_a_utf8_locale_and_leaves_the_hosts_alone) {
  const locale_t c_utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  if (c_utf8 == nullptr) GTEST_SKIP() << "C.UTF-8 is not installed";
  freelocale(c_utf8);
  folder_.install("zenity");
  setenv("LC_ALL", "C", 1);

  show();

  const strings env = folder_.recorded("zenity").environment;
  EXPECT_NE(std::find(env.begin(), env.end(), "LC_ALL=C.UTF-8"), env.end());
  EXPECT_EQ(std::find(env.begin(), env.end(), "LC_ALL=C"), env.end());
  EXPECT_STREQ(std::getenv("LC_ALL"), "C");
}

TEST_F(notice_with_stand_ins, returns_at_once_without_a_window_system) {
  for (const std::string& name : dialog_programs) folder_.install(name);
  unsetenv("DISPLAY");
  setenv("FAKE_SLEEP", "30", 1);  // a started program would hold the test up

  EXPECT_EQ(show(), "");

  EXPECT_EQ(folder_.programs_that_ran(dialog_programs), strings{});
}

// --- A display that does not answer --------------------------------------

using namespace std::chrono_literals;
using testing::silent_x11_server;

struct silence_case {
  const char* name;
  silent_x11_server::silence when;
  bool tcp;  // DISPLAY=localhost:N, as ssh forwards a display
};
void PrintTo(const silence_case& c, std::ostream* os) { *os << c.name; }

// A display that takes the connection and says nothing, or nothing after
// the connection setup; the stand-ins on PATH.
class silent_display : public ::testing::TestWithParam<silence_case> {
 protected:
  void SetUp() override {
    std::string why;
    server_ = silent_x11_server::start(GetParam().when, why);
    if (!server_) GTEST_SKIP() << why;
    setenv("PATH", folder_.bin().c_str(), 1);
    setenv("FAKE_LOG", folder_.log().c_str(), 1);
    setenv("DISPLAY", (GetParam().tcp ? server_->tcp_display() : server_->display()).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    for (const std::string& name : dialog_programs) folder_.install(name);
  }

  // Runs body on a thread of its own; whether it returned within the
  // limit, which the test enforces: past it the display hangs up, which
  // ends any wait on it, and the thread is joined.
  template <typename F>
  bool returns_within(std::chrono::milliseconds limit, F body) {
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread caller([&] {
      body();
      returned.set_value();
    });
    const bool in_time = done.wait_for(limit) == std::future_status::ready;
    if (!in_time) server_->hang_up();
    caller.join();
    return in_time;
  }

  static void show() {
    linux_notice notice;
    notice.show(driver_texts::notice_title, driver_texts::notice_text);
  }

  const scoped_environment environment_{{"PATH", "DISPLAY", "WAYLAND_DISPLAY", "FAKE_LOG"}};
  program_folder folder_;
  std::unique_ptr<silent_x11_server> server_;
};

// Each wait for the display is bounded, and a display found silent is
// given a short wait only the next time.
TEST_P(silent_display, the_window_lookup_gives_up_and_the_next_one_sooner) {
  for (const char* lookup : {"first", "next"}) {
    SCOPED_TRACE(lookup);
    x11::host_window found{77, false};
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(returns_within(10s, [&found] { found = x11::own_active_window(); }))
        << "the lookup did not give up";
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(found.display_silent);
    EXPECT_EQ(found.id, 0u);
    if (std::string(lookup) == "next") {
      EXPECT_LT(took, 1500ms);
    }
  }
  EXPECT_GE(server_->connections(), 2);
}

TEST_P(silent_display, the_notice_shows_no_box_and_returns) {
  ASSERT_TRUE(returns_within(10s, [] { show(); })) << "the notice did not return";
  EXPECT_EQ(folder_.programs_that_ran(dialog_programs), strings{});
}

// With Wayland beside it the box goes there, unattached; xmessage, an X
// client only, is not tried.
TEST_P(silent_display, with_wayland_too_the_box_shows_there_unattached) {
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  setenv("FAKE_EXIT", "255", 1);
  const scoped_environment exit_status{{"FAKE_EXIT"}};

  ASSERT_TRUE(returns_within(10s, [] { show(); })) << "the notice did not return";

  EXPECT_EQ(folder_.programs_that_ran(dialog_programs), (strings{"zenity", "kdialog"}));
  const strings zenity = folder_.recorded("zenity").argv;
  EXPECT_EQ(std::count_if(zenity.begin(), zenity.end(),
                          [](const std::string& a) { return a.starts_with("--attach"); }),
            0);
}

// A display found silent gets the short wait at the next lookup only while
// it stays silent: once it answers (a refusal is an answer), the lookup
// after it waits the whole time again.
TEST(first_contact, a_display_that_answers_again_gets_the_whole_wait_again) {
  std::string why;
  const auto server = silent_x11_server::start(silent_x11_server::silence::from_the_start, why);
  if (!server) GTEST_SKIP() << why;
  const scoped_environment environment({"DISPLAY"});
  setenv("DISPLAY", server->display().c_str(), 1);
  auto timed_lookup = [] {
    const auto started = std::chrono::steady_clock::now();
    const x11::host_window found = x11::own_active_window();
    return std::make_pair(found, std::chrono::steady_clock::now() - started);
  };
  EXPECT_TRUE(timed_lookup().first.display_silent);
  server->refuse(true);
  const auto answered = timed_lookup();
  EXPECT_FALSE(answered.first.display_silent);
  server->refuse(false);
  const auto silent_again = timed_lookup();
  EXPECT_TRUE(silent_again.first.display_silent);
  EXPECT_GE(silent_again.second, 1500ms) << "the short wait was kept after the display answered";
}

// DISPLAY is read as XCB reads it: the forms it takes reach the display
// (the first contact, then XCB's own connection), the others nothing. The
// server refuses every setup, which is an answer: nothing waits on it.
TEST(first_contact, reads_the_display_name_as_xcb_does) {
  std::string why;
  const auto server = silent_x11_server::start(silent_x11_server::silence::from_the_start, why);
  if (!server) GTEST_SKIP() << why;
  server->refuse(true);
  const std::string n = server->display().substr(1);
  enum class way { none, unix_socket, tcp };
  const struct {
    std::string display;
    way reached;
  } cases[] = {
      {":" + n, way::unix_socket},
      {":" + n + ".0", way::unix_socket},
      {"unix/:" + n, way::unix_socket},
      {"unix:" + n, way::unix_socket},
      {"localhost:" + n, way::tcp},
      {"localhost:" + n + ".0", way::tcp},
      {"tcp/localhost:" + n, way::tcp},
      {"127.0.0.1:" + n, way::tcp},
      {":" + n + ".", way::none},
      {":" + n + ".x", way::none},
      {":" + n + "x", way::none},
      {":", way::none},
      {":x", way::none},
      {"localhost", way::none},
      {n, way::none},
      {"bogus/:" + n, way::none},
  };
  const scoped_environment environment({"DISPLAY"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    setenv("DISPLAY", c.display.c_str(), 1);
    const int before = server->connections();
    const int tcp_before = server->tcp_connections();
    const x11::host_window found = x11::own_active_window();
    EXPECT_FALSE(found.display_silent);
    const int connections = server->connections() - before;
    const int over_tcp = server->tcp_connections() - tcp_before;
    EXPECT_TRUE(over_tcp == 0 || over_tcp == connections) << "both ways taken";
    const way reached = connections == 0 ? way::none : over_tcp > 0 ? way::tcp : way::unix_socket;
    EXPECT_EQ(static_cast<int>(reached), static_cast<int>(c.reached))
        << "0: nothing reached, 1: the Unix socket, 2: TCP";
  }
}

// An Xauthority file: each entry a 16-bit family, then address, display
// number, protocol name and data, each a 16-bit length and its bytes, all
// big-endian.
struct xauth_entry {
  std::uint16_t family;
  std::string address, number, name, data;
};

std::string xauthority(const std::vector<xauth_entry>& entries) {
  std::string file;
  auto u16 = [&file](std::size_t value) {
    file += static_cast<char>(value >> 8);
    file += static_cast<char>(value & 0xFF);
  };
  for (const xauth_entry& e : entries) {
    u16(e.family);
    for (const std::string* field : {&e.address, &e.number, &e.name, &e.data}) {
      u16(field->size());
      file += *field;
    }
  }
  return file;
}

// The first contact carries the cookie XCB would send, so that a server or
// an ssh forwarding that checks it takes it as XCB's own connection.
TEST(first_contact, carries_the_cookie_that_xcb_would_send) {
  std::string why;
  const auto server = silent_x11_server::start(silent_x11_server::silence::after_the_setup, why);
  if (!server) GTEST_SKIP() << why;
  const std::string number = server->display().substr(1);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string mit = "MIT-MAGIC-COOKIE-1";
  const std::string other_number = std::to_string(std::stoi(number) + 1);
  constexpr std::uint16_t local = 256, wild = 65535;
  const struct {
    const char* what;
    std::vector<xauth_entry> entries;
    std::string sent;  // the cookie; empty for none
  } cases[] = {
      {"this machine's entry for the display",
       {{local, host, number, mit, "0123456789abcdef"}},
       "0123456789abcdef"},
      {"another display's entry, then a wild one",
       {{local, host, other_number, mit, "other display"}, {wild, "", "", mit, "wild entry"}},
       "wild entry"},
      {"an entry for any display", {{local, host, "", mit, "any display"}}, "any display"},
      {"another machine's entry", {{local, "elsewhere.invalid", number, mit, "elsewhere"}}, ""},
      {"another protocol's entry", {{local, host, number, "XDM-AUTHORIZATION-1", "xdm"}}, ""},
      {"the first that matches",
       {{local, host, number, mit, "first"}, {local, host, number, mit, "second"}},
       "first"},
  };
  program_folder folder;
  const path file = folder.root() / "Xauthority";
  const scoped_environment environment({"DISPLAY", "XAUTHORITY"});
  setenv("DISPLAY", server->display().c_str(), 1);
  setenv("XAUTHORITY", file.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary) << xauthority(c.entries);
    const std::size_t before = server->authorisations().size();
    x11::own_active_window();
    const auto received = server->authorisations();
    ASSERT_GT(received.size(), before);
    EXPECT_EQ(received[before].first, c.sent.empty() ? "" : mit);
    EXPECT_EQ(received[before].second, c.sent);
  }
}

INSTANTIATE_TEST_SUITE_P(
    linux_notice, silent_display,
    ::testing::Values(
        silence_case{"from_the_start", silent_x11_server::silence::from_the_start, false},
        silence_case{"after_the_setup", silent_x11_server::silence::after_the_setup, false},
        silence_case{"over_tcp_from_the_start", silent_x11_server::silence::from_the_start, true},
        silence_case{"over_tcp_after_the_setup", silent_x11_server::silence::after_the_setup,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace systemepc::platform
