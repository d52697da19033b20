// What the tests with real child processes share: a private folder of
// stand-in programs (the fixture fake_dialog.sh under other names) with their
// logs, what a stand-in recorded; and environment variables set for a test
// (scoped_environment.h).
#pragma once

#include "captured_output.h"
#include "read_file.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace systemepc::testing {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

inline strings split_at_nul(const std::string& bytes) {
  strings parts;
  std::istringstream in(bytes);
  for (std::string part; std::getline(in, part, '\0');) parts.push_back(part);
  return parts;
}

// What one stand-in program recorded.
struct record {
  bool ran = false;
  bool finished = false;
  std::string path;                                        // its $0
  strings argv;                                            // without argv[0]
  strings environment;                                     // as exec gave it
  std::map<int, std::string> descriptors;                  // fd -> target
  std::map<std::string, unsigned long long> signal_masks;  // "SigBlk:", "SigIgn:"
};

// A temporary folder with bin/ for stand-in programs and log/ for what they
// record; removed with the object.
class program_folder {
 public:
  program_folder() {
    fs::create_directory(bin());
    fs::create_directory(log());
  }
  program_folder(const program_folder&) = delete;
  program_folder& operator=(const program_folder&) = delete;

  const fs::path& root() const { return root_.path(); }
  fs::path bin() const { return root() / "bin"; }
  fs::path log() const { return root() / "log"; }

  // The stand-in under this name, in bin/ or another folder.
  fs::path install(const std::string& name, fs::perms mode = fs::perms(0755)) const {
    return install_in(bin(), name, mode);
  }
  static fs::path install_in(const fs::path& folder, const std::string& name,
                             fs::perms mode = fs::perms(0755)) {
    fs::create_directories(folder);
    const fs::path target = folder / name;
    fs::copy_file(fs::path(SYSTEMEPC_NOTICE_FIXTURES) / "fake_dialog.sh", target,
                  fs::copy_options::overwrite_existing);
    fs::permissions(target, mode);
    return target;
  }

  record recorded(const std::string& name) const {
    record r;
    const std::string base = (log() / name).string();
    r.ran = fs::exists(base + ".argv");
    r.finished = fs::exists(base + ".done");
    r.path = read_file(base + ".path");
    r.argv = split_at_nul(read_file(base + ".argv"));
    r.environment = split_at_nul(read_file(base + ".environ"));
    std::istringstream fds(read_file(base + ".fds"));
    int fd = 0;
    for (std::string target; fds >> fd && std::getline(fds >> std::ws, target);) {
      r.descriptors[fd] = target;
    }
    std::istringstream lines(read_file(base + ".signals"));
    for (std::string name, hex; lines >> name >> hex;) {
      r.signal_masks[name] = std::stoull(hex, nullptr, 16);
    }
    return r;
  }

  strings programs_that_ran(const strings& names) const {
    strings ran;
    for (const std::string& name : names) {
      if (recorded(name).ran) ran.push_back(name);
    }
    return ran;
  }

 private:
  temporary_folder root_{"linux_notice_test"};
};

// Runs body with the test's stdout and stderr captured; answers what reached
// them.
template <typename F>
std::string printed_by(F body) {
  systemepc::testing::captured_output capture;
  body();
  return capture.restore();
}

// Checks that a stand-in had /dev/null on 0 to 2 and nothing else but the
// shell's hold on its own script.
inline void expect_clean_descriptors(const record& r, const fs::path& script) {
  ASSERT_TRUE(r.ran);
  for (int fd : {0, 1, 2}) {
    ASSERT_TRUE(r.descriptors.count(fd)) << "fd " << fd << " closed";
    EXPECT_EQ(r.descriptors.at(fd), "/dev/null") << "fd " << fd;
  }
  for (const auto& [fd, target] : r.descriptors) {
    if (fd > 2) {
      EXPECT_EQ(target, script.string()) << "fd " << fd << " leaked";
    }
  }
}

// Checks that a stand-in started with no signal blocked or ignored. Only
// signals 1 to 31 count: the C library's real-time signals are its business.
inline void expect_clean_signals(const record& r) {
  ASSERT_EQ(r.signal_masks.size(), 2u);
  EXPECT_EQ(r.signal_masks.at("SigBlk:") & 0x7FFFFFFFu, 0u) << "blocked";
  EXPECT_EQ(r.signal_masks.at("SigIgn:") & 0x7FFFFFFFu, 0u) << "ignored";
}

}  // namespace systemepc::testing
