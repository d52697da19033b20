// The entries of a disabled-window list as values, front first, for tests
// to compare.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/windows/disabled_windows.h"

namespace systemepc::testing {

using disabled_entry = std::pair<std::uint32_t, void*>;  // thread, window

inline std::vector<disabled_entry> entries(const platform::disabled_window_list& list) {
  std::vector<disabled_entry> seen;
  list.for_each([&seen](std::uint32_t thread, void* window) { seen.emplace_back(thread, window); });
  return seen;
}

}  // namespace systemepc::testing
