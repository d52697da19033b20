// A program linked as the probe is, for old_glibc.sh to run with an older
// C library: its constructors must run before main and its destructors
// after, and an exception thrown must be caught. Prints "caught" and
// "destroyed", one a line.
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {
bool constructed = false;
struct marker {
  marker() { constructed = true; }
  ~marker() { std::puts("destroyed"); }
} marker_instance;
const std::string message = "caught";
}  // namespace

int main() {
  if (!constructed) {
    std::puts("the constructors did not run");
    return 1;
  }
  try {
    throw std::runtime_error(message);
  } catch (const std::exception& e) {
    std::puts(e.what());
  }
  return 0;
}
