// What the probe needs of the operating system besides loading the driver
// (the host library does that), one implementation per OS (linux/os.cpp,
// windows/os.cpp, chosen by CMake).
#pragma once

#include <string>

#include "host/library.h"

namespace systemepc::probe {

// The driver built beside the probe: the same folder, the platform's file name.
std::string default_library_path();

// The file the loader loaded for path: on Linux path itself (a path is
// meant), on Windows the module's own file, which a bare name leaves to the
// loader's search.
std::string loaded_file(const host::library& library, const std::string& path);

// Whether exported names can carry convention decorations (ea@4, _ea@4) here.
bool names_can_be_decorated();

// Standard output as UTF-8 bytes, unchanged, for as long as it lives; the
// console's previous settings come back when it is destroyed.
class console_session {
 public:
  console_session();
  console_session(const console_session&) = delete;
  console_session& operator=(const console_session&) = delete;
  ~console_session();

  // Lets the terminal take cursor-movement sequences, for --watch.
  void enable_cursor_control();

 private:
  // The console's settings, kept by the Windows implementation only.
  [[maybe_unused]] unsigned long saved_mode_ = 0;
  [[maybe_unused]] unsigned int saved_code_page_ = 0;
  [[maybe_unused]] bool mode_changed_ = false;
};

// Catches the interrupt key (SIGINT, Ctrl-C) while it lives, so that a loop
// can end cleanly instead of the process being killed.
class interrupt_catcher {
 public:
  interrupt_catcher();
  interrupt_catcher(const interrupt_catcher&) = delete;
  interrupt_catcher& operator=(const interrupt_catcher&) = delete;
  ~interrupt_catcher();

  static bool interrupted();
};

}  // namespace systemepc::probe
