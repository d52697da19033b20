// Starts a child program with a clean slate and waits for it. Two ways in:
// posix_spawn with posix_spawn_file_actions_addclosefrom_np where the C
// library has it (glibc 2.34), else fork and execve. The function is looked up
// at run time so that the library still loads on an older C library.
//
// The fallback closes the descriptors in the forked child rather than
// listing /proc/self/fd in the host into addclose actions: a listing races
// with the host's other threads (a descriptor they open meanwhile would leak,
// one they close meanwhile makes the spawn fail), while the child's table is
// a private copy taken at the fork. Only system calls run in the child.
#include "platform/linux/spawn.h"

#include "platform/linux/glibc_bindings.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace systemepc::platform {

namespace {

// What exec accepts: executable for us, and not a directory. O_PATH opens a
// directory without read permission too; the stat family is avoided on
// purpose (its glibc 2.33 symbols).
bool executable_file(const char* path) noexcept {
  if (faccessat(AT_FDCWD, path, X_OK, AT_EACCESS) != 0) return false;
  const int directory = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return true;
  close(directory);
  return false;
}

// Where the program is, written to found (PATH_MAX bytes); false if nowhere.
bool find_program(const char* name, const char* const* envp, char* found) noexcept {
  const std::size_t name_length = std::strlen(name);
  if (name_length == 0 || name_length >= PATH_MAX) return false;
  if (std::strchr(name, '/') != nullptr) {
    std::memcpy(found, name, name_length + 1);
    return true;
  }
  const char* path = environment_value(envp, "PATH");
  if (path == nullptr) path = "/bin:/usr/bin";
  for (const char* entry = path;;) {
    const char* end = std::strchr(entry, ':');
    if (end == nullptr) end = entry + std::strlen(entry);
    const auto dir_length = static_cast<std::size_t>(end - entry);
    if (dir_length + 1 + name_length < PATH_MAX) {
      char* p = found;
      if (dir_length != 0) {
        std::memcpy(p, entry, dir_length);
        p += dir_length;
        *p++ = '/';
      }
      std::memcpy(p, name, name_length + 1);
      if (executable_file(found)) return true;
    }
    if (*end == '\0') return false;
    entry = end + 1;
  }
}

// Waits for this child only. A host that ignores SIGCHLD has its children
// reaped by the kernel, and a host handler that reaps with waitpid(-1) may
// take ours first: either way waitpid on the pid blocks until the child has
// ended and then fails with ECHILD. So SIGCHLD, which is process-wide, is
// never changed, and the host never loses the status of its own children.
child_ending wait_for(pid_t child) noexcept {
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, 0);
    if (ended == child) {
      if (WIFEXITED(status)) return {child_ending::kind::exited, WEXITSTATUS(status)};
      if (WIFSIGNALED(status)) return {child_ending::kind::killed, WTERMSIG(status)};
    } else if (errno != EINTR) {
      return {child_ending::kind::unseen, 0};
    }
  }
}

child_ending spawn_with_actions(const char* path, const char* const* argv, const char* const* envp,
                                add_close_from close_from) noexcept {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return {child_ending::kind::not_started, 0};
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return {child_ending::kind::not_started, 0};
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  // Every descriptor above stderr is closed, close-on-exec or not.
  const bool ready =
      close_from(&actions, 3) == 0 &&
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
      posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
      posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
      posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  pid_t child = -1;
  const int failure =
      ready ? posix_spawn(&child, path, &actions, &attributes, const_cast<char* const*>(argv),
                          const_cast<char* const*>(envp))
            : -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) return {child_ending::kind::not_started, 0};
  return wait_for(child);
}

// Closes every descriptor from first up, except keep. close_range (Linux
// 5.9) is called by number, glibc's wrapper being 2.34; an older kernel gets
// the entries of /proc/self/fd, read with the raw system call, and without
// /proc every number below the descriptor limit.
void close_all_from(int first, int keep) noexcept {
#ifdef SYS_close_range
  const auto kept = static_cast<unsigned>(keep);
  if ((keep == first ||
       syscall(SYS_close_range, static_cast<unsigned>(first), kept - 1, 0u) == 0) &&
      syscall(SYS_close_range, kept + 1, ~0u, 0u) == 0) {
    return;
  }
#endif
  const int listing = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const long filled = syscall(SYS_getdents64, listing, buffer, sizeof buffer);
      if (filled <= 0) break;
      for (long at = 0; at < filled;) {
        // struct linux_dirent64: inode, offset, record length, type, name.
        unsigned short record = 0;
        std::memcpy(&record, buffer + at + 16, sizeof record);
        const char* name = buffer + at + 19;
        int number = 0;
        for (; *name >= '0' && *name <= '9'; ++name) number = number * 10 + (*name - '0');
        if (*name == '\0' && name != buffer + at + 19 && number >= first && number != keep &&
            number != listing) {
          close(number);
        }
        at += record;
      }
    }
    close(listing);
    return;
  }
  rlimit limit{};
  const int end = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < INT_MAX
                      ? static_cast<int>(limit.rlim_cur)
                      : 65536;
  for (int fd = first; fd < end; ++fd) {
    if (fd != keep) close(fd);
  }
}

// In the forked child: sets up its slate and executes the program, or
// reports errno on report and ends.
[[noreturn]] void exec_in_child(const char* path, const char* const* argv, const char* const* envp,
                                int report) noexcept {
  // Every signal still blocked from the fork: no host handler runs here.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    sigaction(signal_number, &default_action, nullptr);  // refused for SIGKILL, SIGSTOP: fine
  }
  const int in = open("/dev/null", O_RDONLY);
  const int out = open("/dev/null", O_WRONLY);
  bool ready = in >= 0 && out >= 0 && dup2(in, 0) == 0 && dup2(out, 1) == 1 && dup2(out, 2) == 2;
  if (ready) close_all_from(3, report);
  sigset_t none;
  sigemptyset(&none);
  ready = ready && sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
  if (ready) execve(path, const_cast<char* const*>(argv), const_cast<char* const*>(envp));
  const int error = errno != 0 ? errno : EINVAL;
  ssize_t written = 0;
  do {
    written = write(report, &error, sizeof error);
  } while (written < 0 && errno == EINTR);
  _exit(127);
}

// A close-on-exec descriptor above stderr in place of this one.
int above_stderr(int descriptor) noexcept {
  if (descriptor > 2) return descriptor;
  const int moved = control_descriptor(descriptor, F_DUPFD_CLOEXEC, 3);
  close(descriptor);
  return moved;
}

child_ending spawn_by_fork(const char* path, const char* const* argv,
                           const char* const* envp) noexcept {
  // The child reports a failed exec through this pipe; a successful exec
  // closes it. Both ends stay above stderr, which the child replaces.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {child_ending::kind::not_started, 0};
  report[0] = above_stderr(report[0]);
  report[1] = above_stderr(report[1]);
  if (report[0] < 0 || report[1] < 0) {
    if (report[0] >= 0) close(report[0]);
    if (report[1] >= 0) close(report[1]);
    return {child_ending::kind::not_started, 0};
  }
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  // This thread only, as pthread_sigmask (whose current symbol is glibc 2.32).
  sigprocmask(SIG_SETMASK, &all, &saved);
  const pid_t child = fork();
  if (child == 0) exec_in_child(path, argv, envp, report[1]);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return {child_ending::kind::not_started, 0};
  }
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  const child_ending ending = wait_for(child);
  if (got > 0) return {child_ending::kind::not_started, 0};
  return ending;
}

}  // namespace

const char* environment_value(const char* const* envp, const char* name) noexcept {
  const std::size_t length = std::strlen(name);
  for (const char* const* entry = envp; *entry != nullptr; ++entry) {
    if ((*entry)[0] == name[0] && std::strncmp(*entry, name, length) == 0 &&
        (*entry)[length] == '=') {
      return *entry + length + 1;
    }
  }
  return nullptr;
}

add_close_from system_close_from() noexcept {
  return reinterpret_cast<add_close_from>(
      find_symbol(RTLD_DEFAULT, "posix_spawn_file_actions_addclosefrom_np"));
}

child_ending run_child(const char* const* argv, const char* const* envp) noexcept {
  return run_child(argv, envp, system_close_from());
}

child_ending run_child(const char* const* argv, const char* const* envp,
                       add_close_from close_from) noexcept {
  char path[PATH_MAX];
  if (argv == nullptr || argv[0] == nullptr || envp == nullptr ||
      !find_program(argv[0], envp, path)) {
    return {child_ending::kind::not_started, 0};
  }
  return close_from != nullptr ? spawn_with_actions(path, argv, envp, close_from)
                               : spawn_by_fork(path, argv, envp);
}

}  // namespace systemepc::platform
