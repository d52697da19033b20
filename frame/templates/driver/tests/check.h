// What the driver's tests share: CHECK(condition) prints the place of each
// condition that does not hold, and report() gives the program's exit
// status (1 when any failed). Plain programs: nothing to install but the
// compiler; a test written with GoogleTest links it instead
// (systemepc_add_driver_test(... LINKS GTest::gtest_main)).
#pragma once

#include <cstdio>

namespace test {

inline int failures = 0;

inline bool check(bool holds, const char* condition, const char* file, int line) {
  if (!holds) {
    ++failures;
    std::printf("%s:%d: failed: %s\n", file, line, condition);
  }
  return holds;
}

inline int report() {
  std::printf("%s: %d failed\n", failures == 0 ? "passed" : "FAILED", failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace test

#define CHECK(condition) ::test::check((condition), #condition, __FILE__, __LINE__)
