#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/cdrom.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/cd_service.h"
#include "platform/linux/cd_drives.h"

namespace systemepc::platform {
namespace {

// The library's own instance is built at compile time; so must this one be.
[[maybe_unused]] constinit linux_cd_drives constant_drives;
static_assert(std::is_trivially_destructible_v<linux_cd_drives>);

using log = std::vector<std::string>;

// A kernel of block devices: the listing as given, /dev/srN opening unless
// refused, ioctls logged; every descriptor tracked.
struct fake_kernel {
  std::vector<std::string> block_devices;
  std::set<std::string> refusing;  // device paths whose open fails
  bool ioctls_fail = false;

  int lowest_descriptor = 3;  // 0 when the host's stdin is closed

  log calls;
  std::set<int> open_descriptors;
  int wrong_flags = 0;
  int bad_descriptors = 0;
};

fake_kernel& kernel_of(void* context) { return *static_cast<fake_kernel*>(context); }

void fake_list(void* context, name_visitor visitor) noexcept {
  for (const std::string& name : kernel_of(context).block_devices)
    visitor.visit(visitor.context, name.c_str());
}

int fake_open(void* context, const char* path, int flags) noexcept {
  fake_kernel* const kernel = &kernel_of(context);
  kernel->calls.push_back(std::string("open ") + path);
  if (flags != (O_RDONLY | O_NONBLOCK | O_CLOEXEC)) ++kernel->wrong_flags;
  if (kernel->refusing.count(path) != 0) return -1;
  int descriptor = kernel->lowest_descriptor;  // the lowest free one, as the kernel hands out
  while (kernel->open_descriptors.count(descriptor) != 0) ++descriptor;
  kernel->open_descriptors.insert(descriptor);
  return descriptor;
}

int fake_ioctl(void* context, int descriptor, unsigned long request,
               unsigned long argument) noexcept {
  fake_kernel* const kernel = &kernel_of(context);
  if (kernel->open_descriptors.count(descriptor) == 0) ++kernel->bad_descriptors;
  switch (request) {
    case CDROM_LOCKDOOR:
      kernel->calls.push_back("lockdoor " + std::to_string(argument));
      break;
    case CDROMEJECT:
      kernel->calls.push_back("eject");
      break;
    case CDROMCLOSETRAY:
      kernel->calls.push_back("closetray");
      break;
    default:
      kernel->calls.push_back("ioctl " + std::to_string(request));
  }
  return kernel->ioctls_fail ? -1 : 0;
}

int fake_close(void* context, int descriptor) noexcept {
  fake_kernel* const kernel = &kernel_of(context);
  kernel->calls.push_back("close");
  if (kernel->open_descriptors.erase(descriptor) == 0) ++kernel->bad_descriptors;
  return 0;
}

class linux_drives : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(fake.open_descriptors.empty()) << "a descriptor was left open";
    EXPECT_EQ(fake.wrong_flags, 0) << "an open without O_RDONLY|O_NONBLOCK|O_CLOEXEC";
    EXPECT_EQ(fake.bad_descriptors, 0) << "a call on a descriptor that was not open";
  }

  // The calls made by one action, and only those.
  template <typename Action>
  log calls_of(Action action) {
    fake.calls.clear();
    action();
    return fake.calls;
  }

  // The sr paths that the door command opens.
  log door_opens() {
    log opens;
    for (const std::string& call : calls_of([&] { drives.door(true); }))
      if (call.rfind("open ", 0) == 0) opens.push_back(call.substr(5));
    return opens;
  }

  fake_kernel fake;
  const cd_calls calls{&fake, fake_list, fake_open, fake_ioctl, fake_close};
  linux_cd_drives drives{calls};
  const cd_drives service = cd_service(drives);
};

TEST_F(linux_drives, lists_sr_devices_in_number_order_and_nothing_else) {
  fake.block_devices = {"sr10", "sda",  "sr2",     "loop0", ".",    "..",  "sr_foo",
                        "sr9",  "sda1", "sr",      "sr1",   "sr03", "srx", "sr4p1",
                        "sr+3", "sr-1", "nvme0n1", "sr0",   "sd5",  "xr6", "sr99999999999"};
  EXPECT_EQ(calls_of([&] { drives.rebuild(); }),
            (log{"open /dev/sr0", "close", "open /dev/sr1", "close", "open /dev/sr2", "close",
                 "open /dev/sr9", "close", "open /dev/sr10", "close"}));
  EXPECT_EQ(door_opens(), log{"/dev/sr10"});  // the last drive opened is current
  drives.select_first();
  EXPECT_EQ(door_opens(), log{"/dev/sr0"});
}

// Two drives, the first of which refuses the open.
TEST_F(linux_drives, skips_a_drive_that_refuses_and_acts_on_the_first_that_opens) {
  fake.block_devices = {"sr2", "sr0", "sr1"};
  fake.refusing = {"/dev/sr0"};
  drives.rebuild();
  EXPECT_EQ(door_opens(), log{"/dev/sr2"});
  drives.select_first();
  EXPECT_EQ(calls_of([&] { drives.door(true); }),
            (log{"open /dev/sr1", "lockdoor 0", "eject", "close"}));
  EXPECT_EQ(calls_of([&] { drives.door(false); }), (log{"open /dev/sr1", "closetray", "close"}));
  drives.rebuild();
  EXPECT_EQ(door_opens(), log{"/dev/sr2"});
}

// The service's calls, as the binary-output set makes them: channel 0 lists
// the drives, moves the first one's door and lists them again; any other
// channel lists them. With every drive gone, the door command goes to the
// drive the last listing opened last.
TEST_F(linux_drives, the_services_calls_list_the_drives_around_the_door_command) {
  const log scan = {"open /dev/sr0", "close", "open /dev/sr1", "close"};
  auto around = [&scan](const log& door) {
    log calls = scan;
    calls.insert(calls.end(), door.begin(), door.end());
    calls.insert(calls.end(), scan.begin(), scan.end());
    return calls;
  };
  fake.block_devices = {"sr1", "sda", "sr0"};
  EXPECT_EQ(calls_of([&] { service.move_first_door(service.context, true); }),
            around({"open /dev/sr0", "lockdoor 0", "eject", "close"}));
  EXPECT_EQ(calls_of([&] { service.move_first_door(service.context, false); }),
            around({"open /dev/sr0", "closetray", "close"}));
  EXPECT_EQ(calls_of([&] { service.rescan(service.context); }), scan);

  fake.block_devices.clear();
  EXPECT_EQ(calls_of([&] { service.move_first_door(service.context, true); }),
            (log{"open /dev/sr1", "lockdoor 0", "eject", "close"}));
  EXPECT_TRUE(calls_of([&] { service.rescan(service.context); }).empty());
}

TEST_F(linux_drives, keeps_at_most_ten_drives_and_opens_none_past_them) {
  struct limit_case {
    const char* name;
    std::set<std::string> refusing;
    std::string tenth;  // the last drive kept, current after the rebuild
    std::string first_unopened;
  };
  const limit_case cases[] = {
      {"all open", {}, "/dev/sr9", "/dev/sr10"},
      {"two refuse", {"/dev/sr0", "/dev/sr5"}, "/dev/sr11", "/dev/sr12"},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.block_devices.clear();
    for (int n = 14; n >= 0; --n) fake.block_devices.push_back("sr" + std::to_string(n));
    fake.refusing = c.refusing;
    const log calls = calls_of([&] { drives.rebuild(); });
    EXPECT_EQ(calls.size(), 2 * 10 + c.refusing.size());
    EXPECT_EQ(calls.back(), "close");
    EXPECT_EQ(calls[calls.size() - 2], "open " + c.tenth);
    for (const std::string& call : calls) EXPECT_NE(call, "open " + c.first_unopened);
    EXPECT_EQ(door_opens(), log{c.tenth});
  }
}

// A listing that names a drive twice (a folder read while it changes)
// lists it once: it is checked once and takes one of the ten places.
TEST_F(linux_drives, a_drive_named_twice_is_listed_once) {
  fake.block_devices = {"sr3", "sr1", "sr3", "sr1", "sr0"};
  EXPECT_EQ(calls_of([&] { drives.rebuild(); }),
            (log{"open /dev/sr0", "close", "open /dev/sr1", "close", "open /dev/sr3", "close"}));
  fake.block_devices.clear();
  for (int n = 0; n < 10; ++n) fake.block_devices.push_back("sr" + std::to_string(n));
  fake.block_devices.insert(fake.block_devices.begin(), "sr0");
  drives.rebuild();
  EXPECT_EQ(door_opens(), log{"/dev/sr9"}) << "the tenth drive lost its place to a twin";
}

// Exactly ten drives: all kept, the tenth current.
TEST_F(linux_drives, ten_drives_are_all_kept) {
  for (int n = 9; n >= 0; --n) fake.block_devices.push_back("sr" + std::to_string(n));
  const log calls = calls_of([&] { drives.rebuild(); });
  EXPECT_EQ(calls.size(), 2u * 10);
  EXPECT_EQ(door_opens(), log{"/dev/sr9"});
}

// The kernel numbers at most 256 sr drives; a listing of more (a fake
// folder) keeps the 256 lowest numbers and writes nothing past its table.
// Only one drive opens, so that where it falls in the table shows.
TEST_F(linux_drives, keeps_the_256_lowest_sr_numbers_whatever_the_listing) {
  struct table_case {
    const char* name;
    int count;
    bool descending;
    std::string opening;  // the one drive that opens
    std::string current;  // "" for none
  };
  const table_case cases[] = {
      {"256, ascending, the last opens", 256, false, "/dev/sr255", "/dev/sr255"},
      {"256, descending, the last opens", 256, true, "/dev/sr255", "/dev/sr255"},
      {"300, ascending, the 256th opens", 300, false, "/dev/sr255", "/dev/sr255"},
      {"300, descending, the 256th opens", 300, true, "/dev/sr255", "/dev/sr255"},
      {"300, descending, the 257th opens", 300, true, "/dev/sr256", ""},
  };
  for (const table_case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_kernel kernel;
    const cd_calls kernel_calls{&kernel, fake_list, fake_open, fake_ioctl, fake_close};
    linux_cd_drives listed{kernel_calls};
    for (int i = 0; i < c.count; ++i) {
      const int n = c.descending ? c.count - 1 - i : i;
      kernel.block_devices.push_back("sr" + std::to_string(n));
      if ("/dev/sr" + std::to_string(n) != c.opening) {
        kernel.refusing.insert("/dev/sr" + std::to_string(n));
      }
    }
    listed.rebuild();
    std::size_t opens = 0;
    for (const std::string& call : kernel.calls) opens += call.rfind("open ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(opens, 256u) << "each of the 256 lowest checked once";
    kernel.calls.clear();
    kernel.refusing.clear();
    listed.door(true);
    EXPECT_EQ(kernel.calls.empty() ? std::string() : kernel.calls.front(),
              c.current.empty() ? std::string() : "open " + c.current);
    EXPECT_TRUE(kernel.open_descriptors.empty());
  }
}

TEST_F(linux_drives, a_rebuild_that_opens_nothing_keeps_the_current_drive) {
  EXPECT_TRUE(calls_of([&] { drives.door(true); }).empty()) << "no drive opened yet";
  EXPECT_TRUE(calls_of([&] { drives.door(false); }).empty());

  fake.block_devices = {"sr0", "sr1"};
  drives.rebuild();
  fake.block_devices = {"sda"};  // the drives vanished
  drives.rebuild();
  drives.select_first();
  fake.refusing = {"/dev/sr1"};
  EXPECT_EQ(calls_of([&] { drives.door(true); }), log{"open /dev/sr1"});

  fake.block_devices = {"sr0", "sr1"};  // back, but refusing every open
  fake.refusing = {"/dev/sr0", "/dev/sr1"};
  drives.rebuild();
  fake.refusing.clear();
  EXPECT_EQ(door_opens(), log{"/dev/sr1"});
}

// With the host's stdin closed, the kernel hands out descriptor 0.
TEST_F(linux_drives, a_drive_opened_on_descriptor_zero_is_listed_and_closed) {
  fake.lowest_descriptor = 0;
  fake.block_devices = {"sr1", "sr0"};
  EXPECT_EQ(calls_of([&] { drives.rebuild(); }),
            (log{"open /dev/sr0", "close", "open /dev/sr1", "close"}));
  drives.select_first();
  EXPECT_EQ(calls_of([&] { drives.door(true); }),
            (log{"open /dev/sr0", "lockdoor 0", "eject", "close"}));
}

TEST_F(linux_drives, failing_ioctls_still_close_the_drive) {
  fake.block_devices = {"sr0"};
  drives.rebuild();
  fake.ioctls_fail = true;  // busy, locked by someone else, no tray motor
  EXPECT_EQ(calls_of([&] { drives.door(true); }),
            (log{"open /dev/sr0", "lockdoor 0", "eject", "close"}));
  EXPECT_EQ(calls_of([&] { drives.door(false); }), (log{"open /dev/sr0", "closetray", "close"}));
}

// --- Calls from several threads at once ---------------------------------

// A kernel of twenty drives, sr19 down to sr0, that serves several threads:
// every open succeeds on a fresh descriptor; what was opened, by which
// thread, and where each door command went is kept.
struct shared_kernel {
  std::mutex lock;
  std::map<int, std::string> open_now;  // descriptor -> path
  std::map<std::thread::id, std::vector<std::string>> opened_by;
  std::multiset<std::string> doors;
  std::atomic<int> next_descriptor{3};
  std::function<void(const std::string& path)> on_open;  // runs before the open answers

  static shared_kernel& of(void* context) { return *static_cast<shared_kernel*>(context); }

  const cd_calls calls{
      this,
      [](void*, name_visitor visitor) noexcept {
        static const std::vector<std::string> names = [] {
          std::vector<std::string> all;
          for (int n = 19; n >= 0; --n) all.push_back("sr" + std::to_string(n));
          return all;
        }();
        for (const std::string& name : names) visitor.visit(visitor.context, name.c_str());
      },
      [](void* context, const char* path, int) noexcept {
        shared_kernel& kernel = of(context);
        if (kernel.on_open) kernel.on_open(path);
        const int descriptor = kernel.next_descriptor++;
        const std::lock_guard hold(kernel.lock);
        kernel.open_now[descriptor] = path;
        kernel.opened_by[std::this_thread::get_id()].push_back(path);
        return descriptor;
      },
      [](void* context, int descriptor, unsigned long request, unsigned long) noexcept {
        shared_kernel& kernel = of(context);
        const std::lock_guard hold(kernel.lock);
        const auto found = kernel.open_now.find(descriptor);
        const std::string path = found != kernel.open_now.end() ? found->second : "not open";
        if (request != CDROM_LOCKDOOR) kernel.doors.insert(path);
        return 0;
      },
      [](void* context, int descriptor) noexcept {
        shared_kernel& kernel = of(context);
        const std::lock_guard hold(kernel.lock);
        kernel.open_now.erase(descriptor);
        return 0;
      }};

  // Every path any thread opened.
  std::set<std::string> all_opened() {
    const std::lock_guard hold(lock);
    std::set<std::string> all;
    for (const auto& [thread, paths] : opened_by) all.insert(paths.begin(), paths.end());
    return all;
  }
};

std::set<std::string> first_ten() {
  std::set<std::string> paths;
  for (int n = 0; n < 10; ++n) paths.insert("/dev/sr" + std::to_string(n));
  return paths;
}

// A second thread lists the drives while the first is opening its tenth:
// each listing still ends at its own tenth drive.
TEST(linux_drives_from_threads, a_rebuild_meanwhile_leaves_a_listing_its_ten_drives) {
  shared_kernel kernel;
  linux_cd_drives drives{kernel.calls};
  std::atomic<bool> interrupted{false};
  kernel.on_open = [&](const std::string& path) {
    if (path != "/dev/sr9" || interrupted.exchange(true)) return;
    std::thread([&] { drives.rebuild(); }).join();
  };

  drives.rebuild();

  ASSERT_TRUE(interrupted);
  EXPECT_EQ(kernel.all_opened(), first_ten());
  EXPECT_EQ(kernel.opened_by[std::this_thread::get_id()].size(), 10u);
  kernel.doors.clear();
  drives.door(true);
  drives.select_first();
  drives.door(false);
  EXPECT_EQ(kernel.doors, (std::multiset<std::string>{"/dev/sr9", "/dev/sr0"}));
  EXPECT_TRUE(kernel.open_now.empty());
}

// Binary output 0 set from eight threads at once, as a host that breaks the
// rule of one call at a time does. Each door command goes to the first
// drive, or to the tenth, which another thread's listing made current
// meanwhile; no drive past the tenth is ever opened.
TEST(linux_drives_from_threads, doors_go_to_a_listed_drive_whatever_the_other_threads_do) {
  shared_kernel kernel;
  linux_cd_drives drives{kernel.calls};
  const cd_drives service = cd_service(drives);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&service, t] {
      for (int i = 0; i < 200; ++i) service.move_first_door(service.context, (i + t) % 2 == 0);
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(kernel.all_opened(), first_ten());
  EXPECT_EQ(kernel.doors.size(), 8u * 200u);
  EXPECT_EQ(kernel.doors.count("/dev/sr0") + kernel.doors.count("/dev/sr9"), kernel.doors.size());
  EXPECT_TRUE(kernel.open_now.empty());
}

// The real kernel: the listing matches the folder, and the rebuild leaves
// no descriptor behind and prints nothing. The door is not moved here: on
// a PC with a drive it would move the real tray.
std::set<int> open_descriptors() {
  std::set<int> descriptors;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    descriptors.insert(std::stoi(entry.path().filename().string()));
  return descriptors;
}

void collect_name(void* context, const char* name) noexcept {
  static_cast<std::set<std::string>*>(context)->insert(name);
}

TEST(linux_drives_on_this_kernel, lists_the_block_folder) {
  std::set<std::string> expected = {".", ".."};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/block", error))
    expected.insert(entry.path().filename().string());
  std::set<std::string> listed;
  system_cd_calls.list_block_devices(system_cd_calls.context, {&listed, collect_name});
  EXPECT_EQ(listed, expected);
}

TEST(linux_drives_on_this_kernel, rebuild_leaves_no_descriptor_and_prints_nothing) {
  const std::set<int> before = open_descriptors();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  linux_cd_drives drives;
  drives.rebuild();
  drives.select_first();
  drives.rebuild();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace systemepc::platform
