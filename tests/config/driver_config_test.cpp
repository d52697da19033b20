// A driver's configuration as the driver sees it: the file beside its
// library read on the first question, once. The library's path is this
// program's own core::library_path(), in a folder of the test's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"
#include "core/core.h"

namespace {

std::filesystem::path folder() {
  static const std::filesystem::path f = [] {
    auto p = std::filesystem::temp_directory_path() /
             ("systemepc_config_test_" +
              std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return f;
}

const std::string& library() {
  // The driver's file as each OS names it.
#ifdef _WIN32
  static const std::string path = (folder() / "bench-dmm.dll").string();
#else
  static const std::string path = (folder() / "libbench-dmm.so").string();
#endif
  return path;
}

}  // namespace

namespace systemepc::core {
std::string_view library_path() noexcept { return library(); }
}  // namespace systemepc::core

namespace {

namespace config = systemepc::config;

TEST(driver_configuration, is_read_from_beside_the_library_once) {
  {
    // Long enough that its reading takes a while.
    std::ofstream file(folder() / "bench-dmm.conf");
    for (int i = 0; i < 600; ++i) file << "# the bench meter, line " << i << " of its notes\n";
    file << "port = \"/dev/tty USB0\"\ndeadline_ms = 250\n";
  }
  EXPECT_EQ(config::driver_name(), "bench-dmm");
  // The first questions from several threads at once: each waits for the
  // one reading.
  std::atomic<int> wrong{0};
  std::atomic<int> waiting{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // All at once.
      ++waiting;
      while (waiting < 8) {
      }
      char value[32];
      if (!config::value("port", value, sizeof value) || std::string(value) != "/dev/tty USB0") {
        ++wrong;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  char port[32];
  ASSERT_TRUE(config::value("port", port, sizeof port));
  EXPECT_STREQ(port, "/dev/tty USB0");
  std::int64_t deadline = 0;
  EXPECT_TRUE(config::integer("deadline_ms", deadline));
  EXPECT_EQ(deadline, 250);
  EXPECT_EQ(config::file(), (folder() / "bench-dmm.conf").string());
  // Changed later: not read again.
  { std::ofstream(folder() / "bench-dmm.conf") << "port = other\n"; }
  ASSERT_TRUE(config::value("port", port, sizeof port));
  EXPECT_STREQ(port, "/dev/tty USB0");
  std::filesystem::remove_all(folder());
}

}  // namespace
