// Starting a child program and waiting for it to end: the dialog programs of
// the calibration notice.
#pragma once

#include <spawn.h>

namespace systemepc::platform {

// How a child program ended.
struct child_ending {
  enum class kind : unsigned char {
    not_started,  // not found, not executable, or the system refused a process
    exited,       // value: its exit status
    killed,       // value: the number of the signal
    unseen,       // it ended, but the host's SIGCHLD handling took its status
  };
  kind how;
  int value;
};

// The value of a variable in an environment (entries NAME=value, ending
// with a null), or null when it has none.
const char* environment_value(const char* const* envp, const char* name) noexcept;

// The C library's posix_spawn_file_actions_addclosefrom_np (glibc 2.34).
using add_close_from = int (*)(posix_spawn_file_actions_t* actions, int first);

// The C library's own, or null where it has none.
add_close_from system_close_from() noexcept;

// Runs argv[0] and waits for that child alone; argv ends with a null.
// A name with a slash is taken as it is; any other is looked for along the
// PATH of envp as posix_spawnp would (unset: /bin:/usr/bin; an empty entry:
// the working directory), the first executable that is not a directory.
// The child gets exactly envp, stdin/stdout/stderr on /dev/null and none of
// the host's other descriptors, default signal dispositions and an empty
// signal mask. The host's SIGCHLD disposition is left as it is.
child_ending run_child(const char* const* argv, const char* const* envp) noexcept;

// The same, through close_from where given; null takes the path that does
// without it.
child_ending run_child(const char* const* argv, const char* const* envp,
                       add_close_from close_from) noexcept;

}  // namespace systemepc::platform
