// Linux: the dynamic loader, the trace file mapped (mmap), CLOCK_MONOTONIC. Built
// without link-time optimisation: the .symver directives of glibc_symbols.h
// (written by the build from the target's C library) bind this file's
// references to the loader's functions to the versions that older C
// libraries define (in libdl.so.2 before glibc 2.34).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "glibc_symbols.h"
#include "own_path/own_path.h"
#include "tracer/mapped_trace.h"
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

namespace file {

// O_NONBLOCK: a FIFO nobody reads never holds up the load, and is then
// refused with every other file that cannot be mapped (lseek tells pipes
// and terminals, mmap the devices that cannot be mapped). The lock tells another process's
// tracer writing the same file.
std::intptr_t open(const char* path, std::uint64_t& size, bool& in_use) noexcept {
  const int file = open64(path, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (file < 0) return -1;
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    in_use = errno == EWOULDBLOCK;
    ::close(file);
    return -1;
  }
  const off64_t end = lseek64(file, 0, SEEK_END);
  if (end < 0) {
    ::close(file);
    return -1;
  }
  size = static_cast<std::uint64_t>(end);
  return file;
}

// Zeros written to the new part: the file system gives each of its blocks
// now (or refuses: ENOSPC), and the page cache then holds the pages that
// the lines are copied into, so that a write into the mapping needs nothing
// more. fallocate first gives all the blocks in one step (on ext4 that
// spares the zeros' writes a reservation a page); alone it is not enough:
// on ext4 its blocks are unwritten extents, which cost several microseconds
// a page at the first write into the mapping. A file system without it
// gets the zeros alone.
namespace {
char zeros[65536];
}  // namespace

bool grow(std::intptr_t file, std::uint64_t from, std::uint64_t size) noexcept {
  if (fallocate64(static_cast<int>(file), 0, static_cast<off64_t>(from),
                  static_cast<off64_t>(size - from)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS && errno != EINTR) {
    return false;
  }
  while (from < size) {
    const std::uint64_t left = size - from;
    const std::size_t chunk = left < sizeof zeros ? static_cast<std::size_t>(left) : sizeof zeros;
    const ssize_t written =
        pwrite64(static_cast<int>(file), zeros, chunk, static_cast<off64_t>(from));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    from += static_cast<std::uint64_t>(written);
  }
  return true;
}

char* map(std::intptr_t file, std::uint64_t offset, std::size_t size) noexcept {
  void* view = mmap64(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(file),
                      static_cast<off64_t>(offset));
  return view == MAP_FAILED ? nullptr : static_cast<char*>(view);
}

void unmap(char* view, std::size_t size) noexcept { munmap(view, size); }

void close(std::intptr_t file, std::uint64_t size) noexcept {
  while (ftruncate64(static_cast<int>(file), static_cast<off64_t>(size)) != 0 && errno == EINTR) {
  }
  ::close(static_cast<int>(file));
}

void forget(std::intptr_t file) noexcept { ::close(static_cast<int>(file)); }

std::size_t alignment() noexcept {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

}  // namespace file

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
// One thread-local object: one look-up of the thread's block a call.
struct known {
  std::uint32_t thread;
  unsigned forks;
};
thread_local known known_here{0, 0};
void after_fork_in_child() { forks.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint32_t thread_id() noexcept {
  if (!watching_forks.load(std::memory_order_relaxed) && !watching_forks.exchange(true)) {
    pthread_atfork(nullptr, nullptr, after_fork_in_child);
  }
  const unsigned now = forks.load(std::memory_order_relaxed);
  known& k = known_here;
  if (k.thread == 0 || k.forks != now) {
    k.thread = static_cast<std::uint32_t>(syscall(SYS_gettid));
    k.forks = now;
  }
  return k.thread;
}

std::uint32_t process_id() noexcept { return static_cast<std::uint32_t>(getpid()); }

void yield() noexcept { sched_yield(); }

// Made absolute now: a relative name is relative to the folder of this
// moment, which the host may leave before the first call loads the driver
// beside the tracer.
bool library_path(char* out, std::size_t size) noexcept { return own_path::find(out, size) != 0; }

bool same_library(const void* a, const void* b) noexcept {
  const std::uintptr_t object = own_path::object_of(a);
  return object != 0 && object == own_path::object_of(b);
}

bool absolute_path(const char* path, char* out, std::size_t size) noexcept {
  return own_path::absolute(path, out, size) != 0;
}

bool holds_loader_lock() noexcept { return false; }

bool windows_paths() noexcept { return false; }

}  // namespace systemepc::tracer::os
