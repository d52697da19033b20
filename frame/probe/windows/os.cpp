// Windows: the module's own folder, the console's code page and Ctrl-C
// handler.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "os.h"

namespace systemepc::probe {

std::string default_library_path() {
  const char* const name = SYSTEMEPC_PROBE_DRIVER_FILE;  // from the build: <name>.dll
  char self[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  const std::size_t slash = path.find_last_of("\\/");
  const std::string beside =
      (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
  // Else the bare name, which LoadLibraryA looks for through the system's
  // search (the system folders, the current folder, PATH).
  return GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES ? beside : name;
}

std::string loaded_file(const host::library& library, const std::string& path) {
  const auto module = static_cast<HMODULE>(library.handle());
  if (module == nullptr) return path;
  std::string file(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(module, file.data(), static_cast<DWORD>(file.size()));
    if (n == 0) return path;
    if (n < file.size()) {
      file.resize(n);
      return file;
    }
    file.resize(file.size() * 2);  // cut short: a longer path
  }
}

bool names_can_be_decorated() { return true; }

console_session::console_session() {
  // Bytes go out as written: no CR inserted before LF, UTF-8 on the console.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  saved_code_page_ = GetConsoleOutputCP();
  if (saved_code_page_ != 0) SetConsoleOutputCP(CP_UTF8);
}

console_session::~console_session() {
  std::fflush(stdout);
  if (mode_changed_) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), saved_mode_);
  if (saved_code_page_ != 0) SetConsoleOutputCP(saved_code_page_);
}

void console_session::enable_cursor_control() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(out, &mode)) return;  // not a console: a pipe or a file
  saved_mode_ = mode;
  mode_changed_ = SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

namespace {
volatile LONG interrupt_seen = 0;

BOOL WINAPI on_control(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    InterlockedExchange(&interrupt_seen, 1);
    return TRUE;
  }
  return FALSE;
}
}  // namespace

interrupt_catcher::interrupt_catcher() { SetConsoleCtrlHandler(on_control, TRUE); }

interrupt_catcher::~interrupt_catcher() { SetConsoleCtrlHandler(on_control, FALSE); }

bool interrupt_catcher::interrupted() {
  return InterlockedCompareExchange(&interrupt_seen, 0, 0) != 0;
}

}  // namespace systemepc::probe
