// What the probe needs of the operating system, one implementation per OS
// (os_linux.cpp, os_windows.cpp, chosen by CMake).
#pragma once

#include <string>

namespace systemepc::probe {

// A driver loaded at run time by path; unloaded when destroyed.
class loaded_library {
 public:
  loaded_library() = default;
  loaded_library(const loaded_library&) = delete;
  loaded_library& operator=(const loaded_library&) = delete;
  ~loaded_library();

  // False with a one-line reason in error when the file cannot be loaded.
  bool open(const std::string& path, std::string& error);
  // The address exported under exactly this name, or null.
  void* symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// The driver built beside the probe: the same folder, the platform's file name.
std::string default_library_path();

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
  unsigned long saved_mode_ = 0;
  unsigned int saved_code_page_ = 0;
  bool mode_changed_ = false;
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
