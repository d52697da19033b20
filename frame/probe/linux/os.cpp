// Linux: /proc/self/exe, SIGINT.
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "os.h"

namespace systemepc::probe {

std::string default_library_path() {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return "libsystemepc.so";
  self.resize(static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/') + 1) + "libsystemepc.so";
}

bool names_can_be_decorated() { return false; }

console_session::console_session() = default;
console_session::~console_session() = default;
void console_session::enable_cursor_control() {}

namespace {
volatile std::sig_atomic_t interrupt_seen = 0;
struct sigaction previous_action {};

void on_interrupt(int) { interrupt_seen = 1; }
}  // namespace

interrupt_catcher::interrupt_catcher() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_action);
}

interrupt_catcher::~interrupt_catcher() { sigaction(SIGINT, &previous_action, nullptr); }

bool interrupt_catcher::interrupted() { return interrupt_seen != 0; }

}  // namespace systemepc::probe
