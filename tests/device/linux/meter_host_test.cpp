// The meter driver (meter_driver.cpp) loaded as a host loads it, its
// configuration beside it naming the port of a TCP simulator that answers
// from several threads' questions: every answer the simulator's, read at
// full precision; the undefined value once the simulator is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "host/library.h"
#include "loopback.h"

namespace {

// A meter on 127.0.0.1 that answers each "MEAS?" line with the next of
// its readings, one connection at a time.
class simulator {
 public:
  simulator() {
    listener_ = systemepc::device_test::loopback_listener(4, port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~simulator() { stop(); }
  void stop() {
    if (!thread_.joinable()) return;
    shutdown(listener_, SHUT_RDWR);
    const int c = connection_.load();
    if (c >= 0) shutdown(c, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  int answered() const { return answered_; }

 private:
  void serve() {
    while (true) {
      const int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      connection_ = c;
      std::string heard;
      char byte = 0;
      while (::read(c, &byte, 1) == 1) {
        heard += byte;
        if (byte != '\n') continue;
        const std::string answer = heard == "MEAS?\n" ? "0.30000000000000004\r\n" : "?\r\n";
        ++answered_;
        heard.clear();
        if (::write(c, answer.data(), answer.size()) < 0) break;
      }
      connection_ = -1;
      ::close(c);
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> answered_{0};
  std::atomic<int> connection_{-1};
  std::thread thread_;
};

TEST(meter_driver, answers_its_meter_s_readings_from_many_threads) {
  simulator meter;
  const std::filesystem::path conf =
      std::filesystem::path(METER_LIBRARY).parent_path() / "device_meter.conf";
  std::ofstream(conf) << "# the simulator's port\nmeter_port = " << meter.port() << "\n";
  systemepc::host::library driver;
  ASSERT_TRUE(driver.open(METER_LIBRARY)) << driver.error();
  auto* cead = driver.get<double(int)>("cead");
  ASSERT_NE(cead, nullptr);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) wrong += cead(0) != 0.30000000000000004;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(meter.answered(), 200);
  meter.stop();
  EXPECT_EQ(cead(0), -777.0);
  driver.unload();
  std::filesystem::remove(conf);
}

}  // namespace
