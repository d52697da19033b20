// A driver's configuration: the file <name>.conf beside the driver's
// library, else (Linux) /etc/<name>.conf, where <name> is the driver's name
// (its file lib<name>.so or <name>.dll). "key = value" lines with the rules
// of config/reader.h. Read once, on a driver's first use (never in load(),
// which runs in the loader's own call); a file that changes later is not
// read again. Several threads may ask at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace systemepc::config {

// The value of key (the last line setting it) into out, NUL-terminated;
// false when no line sets it or it does not fit in size bytes.
bool value(std::string_view key, char* out, std::size_t size) noexcept;
// The value of key as a decimal integer (a sign, digits); false when no
// line sets it or it is not such an integer of 64 bits.
bool integer(std::string_view key, std::int64_t& out) noexcept;

// The file read, or "" when there was none.
std::string_view file() noexcept;
// What was wrong with it, or "": the first bad line with its number
// ("line 3: a quote not closed: port = \"COM5"), or that it is too long.
std::string_view problem() noexcept;
// The driver's name, from its library's file: "benchdmm" of
// /usr/lib/x86_64-linux-gnu/libbenchdmm.so or C:\x\benchdmm.dll.
std::string_view driver_name() noexcept;

// The longest configuration file read, and the longest path.
inline constexpr std::size_t text_max = 65536;
inline constexpr std::size_t path_max = 4096;

// What the lookup asks of the OS, for the tests to fake.
struct file_source {
  void* context;
  // Up to size bytes of the file at path; the count, or -1 when it cannot be read.
  long (*read)(void* context, const char* path, char* out, std::size_t size) noexcept;
};

// The parts of the lookup that need no OS.
namespace paths {
// The driver's name of a library's path: its file name without "lib" and
// ".so" (and a version after it) on Linux, without ".dll" (any case) on
// Windows. "" when there is none.
std::string_view driver_name(std::string_view library_path, bool windows) noexcept;
// The index-th place to look for the configuration (0 beside the library,
// 1 /etc/ on Linux), NUL-terminated into out; false past the last one or
// when it does not fit.
bool location(std::string_view library_path, bool windows, int index, char* out,
              std::size_t size) noexcept;
}  // namespace paths

// One configuration, read from the first location that can be read.
class configuration {
 public:
  void read(std::string_view library_path, bool windows, const file_source& files) noexcept;
  // A text as a file's contents, for read() and the tests.
  void take(std::string_view text, std::string_view path) noexcept;

  bool value(std::string_view key, char* out, std::size_t size) const noexcept;
  bool integer(std::string_view key, std::int64_t& out) const noexcept;
  std::string_view file() const noexcept { return {path_, path_size_}; }
  std::string_view problem() const noexcept { return {problem_, problem_size_}; }

 private:
  char text_[text_max + 1] = {};
  std::size_t size_ = 0;
  char path_[path_max] = {};
  std::size_t path_size_ = 0;
  char problem_[512] = {};
  std::size_t problem_size_ = 0;
};

namespace os {
// The library's files read whole (config/<os>/files.cpp).
long read_file(void* context, const char* path, char* out, std::size_t size) noexcept;
// Whether paths are Windows ones.
bool windows_paths() noexcept;
// Lets another thread run, while one reads the configuration.
void yield() noexcept;
}  // namespace os

}  // namespace systemepc::config
