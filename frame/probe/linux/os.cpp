// Linux: the default driver (beside the probe, else the loader's search),
// SIGINT.
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "os.h"

namespace systemepc::probe {

std::string default_library_path() {
  const char* const name = SYSTEMEPC_PROBE_DRIVER_FILE;  // from the build: lib<name>.so
  std::string beside = name;
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n > 0) {
    self.resize(static_cast<std::size_t>(n));
    beside = self.substr(0, self.rfind('/') + 1) + name;
    if (access(beside.c_str(), F_OK) == 0) return beside;
  }
  // Else the file the loader's search finds (LD_LIBRARY_PATH, its cache, the
  // system folders), as an installed package leaves it. That load stays: the
  // probe's own load of the same file shares it, so the driver loads once.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        std::string(map->l_name).find('/') != std::string::npos) {
      return map->l_name;
    }
    dlclose(handle);
  }
  return beside;
}

std::string loaded_file(const host::library&, const std::string& path) { return path; }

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
