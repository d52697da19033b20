// The process's memory as the stress and memcheck hosts watch it: heap
// bytes in use (the sanitizer's count when built with AddressSanitizer,
// whose quarantine holds freed blocks back) and the resident set.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define SYSTEMEPC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SYSTEMEPC_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef SYSTEMEPC_ADDRESS_SANITIZER
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace systemepc::testing {

#ifdef SYSTEMEPC_ADDRESS_SANITIZER
inline constexpr bool under_address_sanitizer = true;
inline std::size_t heap_in_use() { return __sanitizer_get_current_allocated_bytes(); }
#else
inline constexpr bool under_address_sanitizer = false;
inline std::size_t heap_in_use() { return mallinfo2().uordblks + mallinfo2().hblkhd; }
#endif

// VmRSS in bytes, 0 when it cannot be read.
inline std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// Whether a file of this path is mapped into the process.
inline bool mapped_in_process(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(path) != std::string::npos) return true;
  }
  return false;
}

}  // namespace systemepc::testing
