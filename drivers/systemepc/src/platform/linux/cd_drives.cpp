// The CD drives on Linux: the block devices sr0, sr1, ... in number order,
// reached through /dev/srN; the door moved with the CD-ROM ioctls.
#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

#include "platform/linux/cd_drives.h"

namespace systemepc::platform {

namespace {

constexpr int open_flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;  // no media needed to open

// Reads the folder with the getdents64 system call into a buffer on the
// stack: no allocation, and no C-library wrapper newer than the oldest
// systems the library loads on.
void list_block_devices(void* /*context*/, name_visitor visitor) noexcept {
  const int folder = ::open("/sys/class/block", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const auto filled =
        static_cast<ssize_t>(::syscall(SYS_getdents64, folder, buffer, sizeof buffer));
    if (filled <= 0) break;
    for (ssize_t at = 0; at < filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      visitor.visit(visitor.context, entry->d_name);
      at += entry->d_reclen;
    }
  }
  ::close(folder);
}

int open_file(void* /*context*/, const char* path, int flags) noexcept {
  return ::open(path, flags);
}

int control(void* /*context*/, int descriptor, unsigned long request,
            unsigned long argument) noexcept {
  return ::ioctl(descriptor, request, argument);
}

int close_file(void* /*context*/, int descriptor) noexcept { return ::close(descriptor); }

// The kernel's sr driver numbers at most 256 drives.
constexpr std::uint32_t max_sr_drives = 256;

// The sr numbers found, in ascending order.
struct sr_numbers {
  std::int32_t numbers[max_sr_drives];
  std::uint32_t count = 0;

  void insert(std::int32_t number) noexcept {
    std::uint32_t at = count;
    while (at > 0 && numbers[at - 1] > number) --at;
    if (at > 0 && numbers[at - 1] == number) return;
    if (at == max_sr_drives) return;
    const std::uint32_t moved = (count == max_sr_drives ? count - 1 : count) - at;
    std::memmove(numbers + at + 1, numbers + at, moved * sizeof numbers[0]);
    numbers[at] = number;
    if (count < max_sr_drives) ++count;
  }
};

// "sr" and a decimal number as the kernel writes it (no sign, no leading
// zero); anything else (sda, loop0, sr, sr_foo, sr1p1) is not a CD drive.
void visit_block_device(void* context, const char* name) noexcept {
  if (name[0] != 's' || name[1] != 'r') return;
  const char* digits = name + 2;
  const char* end = digits + std::strlen(digits);
  if (digits == end || (digits[0] == '0' && end - digits > 1)) return;
  std::int32_t number = 0;
  const auto [stop, error] = std::from_chars(digits, end, number);
  if (error != std::errc() || stop != end || number < 0) return;
  static_cast<sr_numbers*>(context)->insert(number);
}

// "/dev/srN"; the buffer holds every int.
struct device_path {
  char text[24];

  explicit device_path(std::int32_t number) noexcept {
    std::memcpy(text, "/dev/sr", 7);
    const auto end = std::to_chars(text + 7, text + sizeof text - 1, number).ptr;
    *end = '\0';
  }
};

}  // namespace

const cd_calls system_cd_calls = {nullptr, list_block_devices, open_file, control, close_file};

void linux_cd_drives::rebuild() noexcept {
  sr_numbers found;
  const cd_calls& calls = *calls_;
  calls.list_block_devices(calls.context, {&found, visit_block_device});
  std::int32_t first = no_drive;
  std::int32_t last = no_drive;
  for (std::uint32_t i = 0, listed = 0; i < found.count && listed < capacity; ++i) {
    // Only checked: a descriptor kept open would make the kernel refuse
    // the eject (EBUSY), ours and everyone else's.
    const int descriptor =
        calls.open(calls.context, device_path(found.numbers[i]).text, open_flags);
    if (descriptor < 0) continue;
    calls.close(calls.context, descriptor);
    if (listed++ == 0) first = found.numbers[i];
    last = found.numbers[i];
  }
  first_.store(first, std::memory_order_relaxed);
  if (last != no_drive) current_.store(last, std::memory_order_relaxed);
}

void linux_cd_drives::select_first() noexcept {
  const std::int32_t first = first_.load(std::memory_order_relaxed);
  if (first != no_drive) current_.store(first, std::memory_order_relaxed);
}

void linux_cd_drives::door(bool open) noexcept {
  const std::int32_t drive = current_.load(std::memory_order_relaxed);
  if (drive == no_drive) return;
  const cd_calls& calls = *calls_;
  const int descriptor = calls.open(calls.context, device_path(drive).text, open_flags);
  if (descriptor < 0) return;
  if (open) {
    calls.ioctl(calls.context, descriptor, CDROM_LOCKDOOR, 0);  // a locked door refuses the eject
    calls.ioctl(calls.context, descriptor, CDROMEJECT, 0);
  } else {
    calls.ioctl(calls.context, descriptor, CDROMCLOSETRAY, 0);
  }
  calls.close(calls.context, descriptor);
}

}  // namespace systemepc::platform
