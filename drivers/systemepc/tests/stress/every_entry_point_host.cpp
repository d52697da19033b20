// A small host for memcheck: loads the library, calls each of the 99 entry
// points with ordinary, extreme, null and long arguments, passes a result
// string back in, then unloads it and checks that it is gone. Under
// valgrind every read of the library is checked, and whatever the library
// still holds after unload is definitely lost.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <dlfcn.h>

#include "argument_choice.h"
#include "driver_under_test.h"
#include "host/driver.h"
#include "memory_use.h"

namespace {

using namespace systemepc::testing;
namespace entry_points = systemepc::entry_points;
namespace host = systemepc::host;

int failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  ++failures;
}

}  // namespace

int main() {
  // No window system: the calibration notice answers at once.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");

  const std::string long_text(70000, '5');
  const std::string kept_size_text(4095, '1');
  const argument_choice cases[] = {
      {0, 1, 0.0, 1.0, "0", "1"},
      {1, 0, 0.5, 0.5, "1", "0"},
      {2, 42, 2.5, -1.5, "2.5", "$FF"},
      {3, -3, 3.0, 0.1, "3", "0.1"},
      {8, 7, -0.5, 1e39, "-0.5", "1e39"},
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
       std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), "NaN",
       "+Infinity"},
      {-1, 9, -std::numeric_limits<double>::infinity(), 5e-324, nullptr, nullptr},
      {4, 4, 1e300, -0.0, "", "\n\t -$-%"},
      {5, 5, 16777217.0, 2147483647.0, long_text.c_str(), kept_size_text.c_str()},
      {6, 6, 0.49999999, -2147483648.5, kept_size_text.c_str(), long_text.c_str()},
  };

  {
    host::driver library(driver_path());
    if (!library.loaded()) {
      std::fprintf(stderr, "cannot load %s: %s\n", driver_path().c_str(), library.error().c_str());
      return 1;
    }
    for (const std::string& name : library.missing()) fail("missing entry point " + name);
    if (failures != 0) return 1;

    for (const argument_choice& a : cases) {
      for (const host::bound_entry_point& e : library.entry_points()) {
        const host::value r = call_with(e, a);
        if (!returns_text(*e.entry)) continue;
        const std::string name(e.entry->name);
        const char* text = std::get<const char*>(r);
        if (text == nullptr) {
          fail(name + " returned null");
          continue;
        }
        // A result string may come back as an argument.
        if (e.entry->signature == entry_points::signature::text_text ||
            e.entry->signature == entry_points::signature::text_text_text) {
          argument_choice back = a;
          back.first_text = text;
          back.second_text = text;
          if (std::get<const char*>(call_with(e, back)) == nullptr)
            fail(name + " returned null for its own result");
        }
      }
    }
    if (!library.unload()) fail(std::string("dlclose failed: ") + dlerror());
  }
  if (mapped_in_process(driver_path())) fail("the library is still mapped after dlclose");
  return failures == 0 ? 0 : 1;
}
