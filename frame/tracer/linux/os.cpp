// Linux: the dynamic loader, file descriptors, CLOCK_MONOTONIC. Built
// without link-time optimisation: the .symver directives of glibc_symbols.h
// (written by the build from the target's C library) bind this file's
// references to the loader's functions to the versions that older C
// libraries define (in libdl.so.2 before glibc 2.34).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "glibc_symbols.h"
#include "tracer/os.h"
#include "textnum/copy.h"

namespace systemepc::tracer::os {

void* open_library(const char* path, char* why, std::size_t why_size) noexcept {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    textnum::copy_text(reason != nullptr ? reason : "no reason given", why, why_size);
  }
  return library;
}

void* find_symbol(void* library, const char* name) noexcept { return dlsym(library, name); }

void close_library(void* library) noexcept { dlclose(library); }

std::intptr_t open_trace(const char* path) noexcept {
  return open64(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

bool append(std::intptr_t file, const char* bytes, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t written = write(static_cast<int>(file), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void close_trace(std::intptr_t file) noexcept { close(static_cast<int>(file)); }

long read_file(const char* path, char* out, std::size_t size) noexcept {
  const int file = open64(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return -1;
  std::size_t total = 0;
  while (total < size) {
    const ssize_t n = read(file, out + total, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  close(file);
  return static_cast<long>(total);
}

bool environment(const char* name, char* out, std::size_t size) noexcept {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0' || std::strlen(value) >= size) return false;
  textnum::copy_text(value, out, size);
  return true;
}

std::uint64_t now_ns() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

// The thread's identifier is a system call away (a quarter of a
// microsecond on a virtual machine): each thread keeps its own, asked
// again after a fork, whose child runs on a thread of its own.
namespace {
std::atomic<unsigned> forks{0};
std::atomic<bool> watching_forks{false};
thread_local std::uint32_t known_thread = 0;
thread_local unsigned known_forks = 0;
void after_fork_in_child() { forks.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint32_t thread_id() noexcept {
  if (!watching_forks.load(std::memory_order_relaxed) && !watching_forks.exchange(true)) {
    pthread_atfork(nullptr, nullptr, after_fork_in_child);
  }
  const unsigned now = forks.load(std::memory_order_relaxed);
  if (known_thread == 0 || known_forks != now) {
    known_thread = static_cast<std::uint32_t>(syscall(SYS_gettid));
    known_forks = now;
  }
  return known_thread;
}

std::uint32_t process_id() noexcept { return static_cast<std::uint32_t>(getpid()); }

void yield() noexcept { sched_yield(); }

// The name the loader keeps, made absolute now as the boundary does for its
// own path: a relative one is relative to the folder of this moment, which
// the host may leave before the first call loads the driver beside the
// tracer. As given when the current folder cannot be told.
bool library_path(const void* address, char* out, std::size_t size) noexcept {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  const char* name = info.dli_fname;
  if (name[0] != '\0' && name[0] != '/' && getcwd(out, size) != nullptr) {
    std::size_t used = std::strlen(out);
    if (used > 0 && out[used - 1] != '/') out[used++] = '/';
    while (name[0] == '.' && name[1] == '/') name += 2;
    const std::size_t rest = std::strlen(name);
    if (rest < size - used) {
      std::memcpy(out + used, name, rest + 1);
      return true;
    }
  }
  if (std::strlen(info.dli_fname) >= size) return false;
  textnum::copy_text(info.dli_fname, out, size);
  return true;
}

bool windows_paths() noexcept { return false; }

}  // namespace systemepc::tracer::os
