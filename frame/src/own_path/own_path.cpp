#include "own_path/own_path.h"

#include <cstring>

namespace systemepc::own_path {

namespace {

// Whether text at i starts a "./" segment: "./" at the start or after a '/'.
bool dot_segment(const char* text, std::size_t i) noexcept {
  return text[i] == '.' && text[i + 1] == '/' && (i == 0 || text[i - 1] == '/');
}

}  // namespace

std::size_t join(const char* folder, const char* name, char* out, std::size_t size) noexcept {
  if (size == 0) return 0;
  std::size_t used = 0;
  auto put = [&](char c) {
    if (used + 1 >= size) return false;  // the NUL needs its byte too
    out[used++] = c;
    return true;
  };
  bool fits = true;
  if (folder != nullptr) {
    for (std::size_t i = 0; fits && folder[i] != '\0'; ++i) fits = put(folder[i]);
    if (fits && (used == 0 || out[used - 1] != '/')) fits = put('/');
  }
  for (std::size_t i = 0; fits && name[i] != '\0'; ++i) {
    // "./" says nothing: the folder before it is the folder meant.
    while (dot_segment(name, i)) {
      i += 2;
      while (name[i] == '/') ++i;
    }
    if (name[i] == '\0') break;
    fits = put(name[i]);
  }
  if (!fits) used = 0;
  out[used] = '\0';
  return used;
}

}  // namespace systemepc::own_path
