// The CD drives on Windows: every drive root opened as a shareable MCI
// CD-audio device; the door moved with MCI_SET.
#include <windows.h>
#include <mmsystem.h>

#include "platform/windows/cd_drives.h"

namespace systemepc::platform {

namespace {

std::uint32_t call_logical_drive_strings(void* /*context*/, std::uint32_t size,
                                         char* buffer) noexcept {
  return GetLogicalDriveStringsA(size, buffer);
}

std::uint32_t call_send_command(void* /*context*/, std::uint32_t device, std::uint32_t message,
                                std::uintptr_t flags, std::uintptr_t parameters) noexcept {
  return mciSendCommandA(device, message, flags, parameters);
}

constexpr std::uint32_t drive_strings_size = 200;  // 26 roots of 4 bytes and the end fit
constexpr std::uint32_t root_size = 4;             // "D:\" and its NUL
constexpr DWORD open_flags =
    MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT | MCI_OPEN_SHAREABLE;

static_assert(open_flags == 0x3300);
static_assert(sizeof(MCIDEVICEID) == sizeof(std::uint32_t));

}  // namespace

const cd_calls system_cd_calls = {nullptr, call_logical_drive_strings, call_send_command};

void windows_cd_drives::rebuild() noexcept {
  const cd_calls& calls = *calls_;
  char roots[drive_strings_size] = {};  // a failed call leaves an empty list
  calls.logical_drive_strings(calls.context, drive_strings_size, roots);
  calls.send_command(calls.context, MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0);

  std::uint32_t listed = 0;
  std::uint32_t first = no_device;
  std::uint32_t last = no_device;
  for (std::uint32_t at = 0; at + root_size <= drive_strings_size && roots[at] != '\0';
       at += root_size) {
    // A full list ends the scan: a drive past the tenth would be held open
    // with nothing able to reach it, so it is not opened at all.
    if (listed == capacity) break;

    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType =
        reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    open.lpstrElementName = roots + at;
    if (calls.send_command(calls.context, 0, MCI_OPEN, open_flags,
                           reinterpret_cast<std::uintptr_t>(&open)) != 0) {
      continue;  // not a CD drive, or it refused
    }

    if (listed++ == 0) first = open.wDeviceID;
    last = open.wDeviceID;
    MCI_SET_PARMS time_format{};
    time_format.dwTimeFormat = MCI_FORMAT_TMSF;
    calls.send_command(calls.context, last, MCI_SET, MCI_SET_TIME_FORMAT,
                       reinterpret_cast<std::uintptr_t>(&time_format));
  }
  first_.store(first, std::memory_order_relaxed);
  if (last != no_device) current_.store(last, std::memory_order_relaxed);
}

void windows_cd_drives::select_first() noexcept {
  const std::uint32_t first = first_.load(std::memory_order_relaxed);
  if (first != no_device) current_.store(first, std::memory_order_relaxed);
}

void windows_cd_drives::door(bool open) noexcept {
  calls_->send_command(calls_->context, current_.load(std::memory_order_relaxed), MCI_SET,
                       open ? MCI_SET_DOOR_OPEN : MCI_SET_DOOR_CLOSED, 0);
}

}  // namespace systemepc::platform
