#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/cd_service.h"
#include "platform/windows/cd_drives.h"

namespace systemepc::platform {
namespace {

// The library's own instance is built at compile time; so must this one be.
constinit windows_cd_drives constant_drives;
static_assert(std::is_trivially_destructible_v<windows_cd_drives>);

using log = std::vector<std::string>;

// A PC's drive roots and its MCI: the roots listed opening or refusing,
// each successful open handing out a fresh device identifier. Calls with
// exactly the expected device, flags and parameter block are logged by
// name ("open D:\", "time D:", "door open D:"); any other call is logged
// with its raw values, so a wrong flag shows in the log.
struct fake_pc {
  std::string roots;               // as GetLogicalDriveStringsA writes them
  std::set<std::string> cd_roots;  // those that accept the MCI open

  log calls;
  std::uint32_t next_id = 1;
  std::map<std::uint32_t, std::string> opened;  // identifier -> drive ("D:")
  std::set<std::uint32_t> open_now;

  std::string device_name(std::uint32_t device) const {
    const auto found = opened.find(device);
    if (found == opened.end()) return std::to_string(device);
    return found->second + (open_now.count(device) != 0 ? "" : " (closed)");
  }
};

fake_pc& pc_of(void* context) { return *static_cast<fake_pc*>(context); }

std::uint32_t fake_drive_strings(void* context, std::uint32_t size, char* buffer) noexcept {
  fake_pc* const pc = &pc_of(context);
  pc->calls.push_back("drive strings " + std::to_string(size));
  const std::uint32_t needed = static_cast<std::uint32_t>(pc->roots.size());
  if (needed + 1 > size) return needed + 1;
  std::memcpy(buffer, pc->roots.data(), needed);
  buffer[needed] = '\0';
  return needed;
}

std::string raw(std::uint32_t device, std::uint32_t message, std::uintptr_t flags,
                std::uintptr_t parameters) {
  char text[128];
  std::snprintf(text, sizeof text, "device %#x message %#x flags %#llx parameters %s", device,
                message, static_cast<unsigned long long>(flags), parameters ? "set" : "0");
  return text;
}

std::uint32_t fake_send(void* context, std::uint32_t device, std::uint32_t message,
                        std::uintptr_t flags, std::uintptr_t parameters) noexcept {
  fake_pc* const pc = &pc_of(context);
  constexpr std::uint32_t refused = 275;  // MCIERR_INVALID_FILE
  if (device == 0xFFFFFFFF && message == 0x0804 && flags == 0x2 && parameters == 0) {
    pc->calls.push_back("close all");
    pc->open_now.clear();
    return 0;
  }
  if (device == 0 && message == 0x0803 && flags == 0x3300 && parameters != 0) {
    auto* open = reinterpret_cast<MCI_OPEN_PARMSA*>(parameters);
    if (open->dwCallback != 0 || open->lpstrAlias != nullptr ||
        reinterpret_cast<std::uintptr_t>(open->lpstrDeviceType) != 516 ||
        open->lpstrElementName == nullptr) {
      pc->calls.push_back("open with a wrong parameter block");
      return refused;
    }
    const std::string root = open->lpstrElementName;
    pc->calls.push_back("open " + root);
    if (pc->cd_roots.count(root) == 0) return refused;
    open->wDeviceID = pc->next_id++;
    pc->opened[open->wDeviceID] = root.substr(0, 2);
    pc->open_now.insert(open->wDeviceID);
    return 0;
  }
  if (message == 0x080D && flags == 0x400 && parameters != 0) {
    const auto* set = reinterpret_cast<const MCI_SET_PARMS*>(parameters);
    if (set->dwTimeFormat == 10 && set->dwCallback == 0) {
      pc->calls.push_back("time " + pc->device_name(device));
      return pc->open_now.count(device) != 0 ? 0 : MCIERR_INVALID_DEVICE_ID;
    }
  }
  if (message == 0x080D && (flags == 0x100 || flags == 0x200) && parameters == 0) {
    pc->calls.push_back(std::string(flags == 0x100 ? "door open " : "door closed ") +
                        pc->device_name(device));
    return pc->open_now.count(device) != 0 ? 0 : MCIERR_INVALID_DEVICE_ID;
  }
  pc->calls.push_back(raw(device, message, flags, parameters));
  return MCIERR_UNRECOGNIZED_COMMAND;
}

std::string roots_of(const char* letters) {
  std::string roots;
  for (const char* letter = letters; *letter; ++letter)
    roots += std::string{*letter, ':', '\\', '\0'};
  return roots;
}

class windows_drives : public ::testing::Test {
 protected:
  template <typename Action>
  log calls_of(Action action) {
    fake.calls.clear();
    action();
    return fake.calls;
  }

  // The door command's one call.
  std::string door_target() {
    const log calls = calls_of([&] { drives.door(true); });
    return calls.size() == 1 ? calls[0] : "not one call";
  }

  // The binary-output set on channel 0: the service lists the drives, sends
  // the first one the door command and lists them again.
  void tray_action(bool open) { service.move_first_door(service.context, open); }

  fake_pc fake;
  const cd_calls calls{&fake, fake_drive_strings, fake_send};
  windows_cd_drives drives{calls};
  const cd_drives service = cd_service(drives);
};

TEST_F(windows_drives, drives_d_and_e_call_by_call) {
  fake.roots = roots_of("CDEZ");
  fake.cd_roots = {"D:\\", "E:\\"};
  const log scan = {"drive strings 200", "close all", "open C:\\", "open D:\\",
                    "time D:",           "open E:\\", "time E:",   "open Z:\\"};
  log expected = scan;
  expected.push_back("door open D:");
  expected.insert(expected.end(), scan.begin(), scan.end());
  // Identifiers are fresh on every open here, so each name stands for the
  // device of the open just before it.
  EXPECT_EQ(calls_of([&] { tray_action(true); }), expected);
  EXPECT_EQ(door_target(), "door open E:");  // the last opened is current after a rebuild
  drives.select_first();
  EXPECT_EQ(calls_of([&] { drives.door(false); }), log{"door closed D:"});
  // Any other channel: the list alone, which closes every device first.
  EXPECT_EQ(calls_of([&] { service.rescan(service.context); }), scan);
}

TEST_F(windows_drives, a_first_drive_that_refuses_leaves_the_next_one_first) {
  fake.roots = roots_of("CDEF");
  fake.cd_roots = {"E:\\", "F:\\"};  // D: holds no disc drive, or refuses
  EXPECT_EQ(calls_of([&] { tray_action(true); }),
            (log{"drive strings 200", "close all", "open C:\\", "open D:\\", "open E:\\", "time E:",
                 "open F:\\", "time F:", "door open E:", "drive strings 200", "close all",
                 "open C:\\", "open D:\\", "open E:\\", "time E:", "open F:\\", "time F:"}));
}

TEST_F(windows_drives, with_no_drive_the_door_goes_to_the_last_device_known) {
  EXPECT_EQ(door_target(), "door open 0") << "before any drive ever opened";
  fake.roots = roots_of("C");
  EXPECT_EQ(calls_of([&] { tray_action(true); }),
            (log{"drive strings 200", "close all", "open C:\\", "door open 0", "drive strings 200",
                 "close all", "open C:\\"}));

  fake.roots = roots_of("CD");
  fake.cd_roots = {"D:\\"};
  drives.rebuild();
  fake.cd_roots.clear();  // the disc drive went away
  tray_action(true);
  EXPECT_EQ(door_target(), "door open D: (closed)");
}

TEST_F(windows_drives, keeps_at_most_ten_drives_and_opens_none_past_them) {
  fake.roots = roots_of("CDEFGHIJKLMNOP");  // thirteen CD drives from D:
  for (char letter = 'D'; letter <= 'P'; ++letter)
    fake.cd_roots.insert(std::string{letter, ':', '\\'});
  fake.cd_roots.insert("C:\\");
  fake.cd_roots.erase("F:\\");  // one refuses: the ten are C:, D:, E:, G: ... M:
  const log calls = calls_of([&] { drives.rebuild(); });
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back(), "time M:");
  int opens = 0;
  for (const std::string& call : calls) opens += call.rfind("open ", 0) == 0;
  EXPECT_EQ(opens, 11);
  EXPECT_EQ(door_target(), "door open M:");
  drives.select_first();
  EXPECT_EQ(door_target(), "door open C:");
}

TEST_F(windows_drives, a_failed_drive_listing_opens_nothing) {
  fake.roots = std::string(300, 'X');  // more than the buffer: nothing is written
  EXPECT_EQ(calls_of([&] { drives.rebuild(); }), (log{"drive strings 200", "close all"}));
  EXPECT_EQ(door_target(), "door open 0");
}

TEST_F(windows_drives, every_root_letter_fits_the_buffer) {
  fake.roots = roots_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  fake.cd_roots = {"Z:\\"};
  const log calls = calls_of([&] { drives.rebuild(); });
  EXPECT_EQ(calls.size(), 2u + 26u + 1u);
  EXPECT_EQ(calls.back(), "time Z:");
}

// --- Calls from several threads at once ---------------------------------

// A PC whose roots D: to Q: are fourteen CD drives, serving several
// threads: every open hands out a fresh device; what was opened, by which
// thread, and where each door command went is kept.
struct shared_pc {
  std::mutex lock;
  std::map<std::uint32_t, std::string> devices;  // identifier -> root
  std::map<std::thread::id, std::vector<std::string>> opened_by;
  std::multiset<std::string> doors;
  std::atomic<std::uint32_t> next_id{1};
  std::function<void(const std::string& root)> on_open;  // runs before the open answers

  static shared_pc& of(void* context) { return *static_cast<shared_pc*>(context); }

  const cd_calls calls{
      this,
      [](void*, std::uint32_t size, char* buffer) noexcept {
        const std::string roots = roots_of("CDEFGHIJKLMNOPQ");
        if (roots.size() + 1 > size) return static_cast<std::uint32_t>(roots.size() + 1);
        std::memcpy(buffer, roots.c_str(), roots.size() + 1);
        return static_cast<std::uint32_t>(roots.size());
      },
      [](void* context, std::uint32_t device, std::uint32_t message, std::uintptr_t flags,
         std::uintptr_t parameters) noexcept -> std::uint32_t {
        shared_pc& pc = of(context);
        if (message == MCI_OPEN) {
          auto* open = reinterpret_cast<MCI_OPEN_PARMSA*>(parameters);
          const std::string root = open->lpstrElementName;
          if (root == "C:\\") return 275;  // MCIERR_INVALID_FILE: not a disc drive
          if (pc.on_open) pc.on_open(root);
          open->wDeviceID = pc.next_id++;
          const std::lock_guard hold(pc.lock);
          pc.devices[open->wDeviceID] = root.substr(0, 2);
          pc.opened_by[std::this_thread::get_id()].push_back(root.substr(0, 2));
          return 0;
        }
        if (message == MCI_SET && (flags == MCI_SET_DOOR_OPEN || flags == MCI_SET_DOOR_CLOSED)) {
          const std::lock_guard hold(pc.lock);
          const auto found = pc.devices.find(device);
          pc.doors.insert(found != pc.devices.end() ? found->second : std::to_string(device));
        }
        return 0;  // the closes and the time format
      }};

  std::set<std::string> all_opened() {
    const std::lock_guard hold(lock);
    std::set<std::string> all;
    for (const auto& [thread, roots] : opened_by) all.insert(roots.begin(), roots.end());
    return all;
  }
};

const std::set<std::string> first_ten = {
    "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:"};

// A second thread lists the drives while the first is opening its tenth:
// each listing still ends at its own tenth drive.
TEST(windows_drives_from_threads, a_rebuild_meanwhile_leaves_a_listing_its_ten_drives) {
  shared_pc pc;
  windows_cd_drives drives{pc.calls};
  std::atomic<bool> interrupted{false};
  pc.on_open = [&](const std::string& root) {
    if (root != "M:\\" || interrupted.exchange(true)) return;
    std::thread([&] { drives.rebuild(); }).join();
  };

  drives.rebuild();

  ASSERT_TRUE(interrupted);
  EXPECT_EQ(pc.all_opened(), first_ten);
  EXPECT_EQ(pc.opened_by[std::this_thread::get_id()].size(), 10u);
  pc.doors.clear();
  drives.door(true);
  drives.select_first();
  drives.door(false);
  EXPECT_EQ(pc.doors, (std::multiset<std::string>{"M:", "D:"}));
}

// Binary output 0 set from eight threads at once, as a host that breaks the
// rule of one call at a time does. Each door command goes to a drive of
// the first ten; none past them is ever opened.
TEST(windows_drives_from_threads, doors_go_to_a_listed_drive_whatever_the_other_threads_do) {
  shared_pc pc;
  windows_cd_drives drives{pc.calls};
  const cd_drives service = cd_service(drives);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&service, t] {
      for (int i = 0; i < 200; ++i) service.move_first_door(service.context, (i + t) % 2 == 0);
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(pc.all_opened(), first_ten);
  EXPECT_EQ(pc.doors.size(), 8u * 200u);
  EXPECT_EQ(pc.doors.count("D:") + pc.doors.count("M:"), pc.doors.size());
}

}  // namespace
}  // namespace systemepc::platform
