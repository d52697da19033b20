#include "tracer/mapped_trace.h"

#include <cstring>

#include "tracer/os.h"
#include "tracer/settings.h"

namespace systemepc::tracer {

namespace {

constexpr char full_line[] = "error trace file full: the calls from here on are not traced\n";
static_assert(sizeof full_line - 1 <= mapped_trace::kept);

std::uint64_t round_up(std::uint64_t n, std::uint64_t step) noexcept {
  return (n + step - 1) / step * step;
}

}  // namespace

bool mapped_trace::open(const char* path, bool& in_use) noexcept {
  std::uint64_t size = 0;
  in_use = false;
  file_ = os::file::open(path, size, in_use);
  view_ = nullptr;
  view_at_ = 0;
  view_size_ = 0;
  end_ = size;
  allocated_ = size;
  full_ = false;
  return file_ != -1;
}

bool mapped_trace::make_room(std::size_t size) noexcept {
  const std::uint64_t needed = end_ + size + kept;
  if (needed <= allocated_) return true;
  const std::uint64_t align = os::file::alignment();
  const std::uint64_t least = round_up(needed, align);
  // A window at a time; on a file system that refuses it, as much as it
  // gives down to what this line needs.
  std::uint64_t target = round_up(allocated_ + window, align);
  if (target < least) target = least;
  for (;;) {
    if (os::file::grow(file_, allocated_, target)) break;
    if (target <= least) {
      full_ = true;
      if (view_ != nullptr && end_ + (sizeof full_line - 1) <= allocated_) {
        std::memcpy(view_ + (end_ - view_at_), full_line, sizeof full_line - 1);
        end_ += sizeof full_line - 1;
      }
      return false;
    }
    target = round_up(allocated_ + (target - allocated_) / 2, align);
    if (target < least) target = least;
  }
  if (view_ != nullptr) os::file::unmap(view_, view_size_);
  view_at_ = end_ / align * align;
  view_size_ = static_cast<std::size_t>(target - view_at_);
  view_ = os::file::map(file_, view_at_, view_size_);
  allocated_ = target;
  if (view_ == nullptr) {
    full_ = true;
    return false;
  }
  return true;
}

bool mapped_trace::append(const char* bytes, std::size_t size) noexcept {
  const std::uint32_t ticket = next_ticket_.fetch_add(1, std::memory_order_relaxed);
  for (int spins = 0; serving_.load(std::memory_order_acquire) != ticket; ++spins) {
    if (spins >= 64) os::yield();
  }
  bool written = false;
  if (file_ != -1 && !full_ && size > 0 && make_room(size)) {
    char* at = view_ + (end_ - view_at_);
    std::memcpy(at, bytes, size - 1);
    // The last newline last: a copy cut short by the death of the process
    // ends without it.
    std::atomic_signal_fence(std::memory_order_release);
    at[size - 1] = bytes[size - 1];
    end_ += size;
    written = true;
  }
  serving_.store(ticket + 1, std::memory_order_release);
  return written;
}

void mapped_trace::close() noexcept {
  if (file_ == -1) return;
  if (view_ != nullptr) os::file::unmap(view_, view_size_);
  os::file::close(file_, end_);
  file_ = -1;
  view_ = nullptr;
}

void mapped_trace::abandon() noexcept {
  if (view_ != nullptr) os::file::unmap(view_, view_size_);
  if (file_ != -1) os::file::forget(file_);
  file_ = -1;
  view_ = nullptr;
  next_ticket_.store(0, std::memory_order_relaxed);
  serving_.store(0, std::memory_order_relaxed);
}

// The tracer's trace, through the OS seam: one at a time.
namespace {
constinit mapped_trace the_trace{};
}  // namespace

namespace os {

std::intptr_t open_trace(const char* path) noexcept {
  bool in_use = false;
  if (the_trace.open(path, in_use)) return 0;
  if (!in_use) return -1;
  // Another process writes that file: this one's trace goes beside it, to
  // the same name followed by "." and this process's number.
  char own[path_max + 16];
  const std::size_t length = std::strlen(path);
  if (length >= path_max) return -1;
  std::memcpy(own, path, length);
  char digits[12];
  int n = 0;
  for (std::uint32_t pid = process_id(); n == 0 || pid != 0; pid /= 10) {
    digits[n++] = static_cast<char>('0' + pid % 10);
  }
  std::size_t used = length;
  own[used++] = '.';
  while (n > 0) own[used++] = digits[--n];
  own[used] = '\0';
  return the_trace.open(own, in_use) ? 0 : -1;
}

bool append(std::intptr_t, const char* bytes, std::size_t size) noexcept {
  return the_trace.append(bytes, size);
}

void close_trace(std::intptr_t) noexcept { the_trace.close(); }

void abandon_trace(std::intptr_t) noexcept { the_trace.abandon(); }

}  // namespace os

}  // namespace systemepc::tracer
