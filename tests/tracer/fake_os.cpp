#include "fake_os.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#include "tracer/os.h"

namespace systemepc::tracer::fake {

namespace {
world current;
// Outlives reset(): threads keep their number in a thread_local, so restarting the count would
// hand out duplicates.
std::atomic<std::uint32_t> next_thread{1};
}  // namespace

world& the_world() { return current; }
void reset() {
  // Rebuilt in place, so references from the_world() still name the current object.
  current.~world();
  new (&current) world{};
}

std::string world::trace() const {
  std::string all;
  for (const std::string& a : appends) all += a;
  return all;
}

}  // namespace systemepc::tracer::fake

namespace systemepc::tracer::os {

using fake::the_world;

namespace {
// Cuts the text to fit and always terminates it: "hello" into size 4 gives "hel". The size must be
// at least 1, as size - 1 would wrap at 0.
void copy(const std::string& text, char* out, std::size_t size) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}
}  // namespace

void* open_library(const char* path, char* why, std::size_t why_size) noexcept {
  the_world().opened_libraries.push_back(path);
  // Runs before the lookup, so the hook can still add or remove the library being opened.
  if (the_world().while_opening) the_world().while_opening();
  const auto found = the_world().libraries.find(path);
  if (found == the_world().libraries.end()) {
    copy(std::string(path) + ": no such fake library", why, why_size);
    return nullptr;
  }
  return &found->second;
}

void* find_symbol(void* library, const char* name) noexcept {
  const auto& symbols = static_cast<fake::library*>(library)->symbols;
  const auto found = symbols.find(name);
  return found == symbols.end() ? nullptr : found->second;
}

void close_library(void*) noexcept { ++the_world().closed_libraries; }

std::intptr_t open_trace(const char* path) noexcept {
  const auto& refused = the_world().refused_traces;
  if (std::find(refused.begin(), refused.end(), path) != refused.end()) return -1;
  the_world().trace_paths.push_back(path);
  // The handle is the path's index in trace_paths: 0 for the first trace opened.
  return static_cast<std::intptr_t>(the_world().trace_paths.size() - 1);
}

bool append(std::intptr_t, const char* bytes, std::size_t size) noexcept {
  // The handle is ignored, so the chunks of all traces share one list in call order.
  the_world().appends.emplace_back(bytes, size);
  return true;
}

void close_trace(std::intptr_t) noexcept { ++the_world().closed_traces; }

void abandon_trace(std::intptr_t) noexcept { ++the_world().abandoned_traces; }

long read_file(const char* path, char* out, std::size_t size) noexcept {
  const auto found = the_world().files.find(path);
  if (found == the_world().files.end()) return -1;
  const std::size_t n = std::min(found->second.size(), size);
  std::memcpy(out, found->second.data(), n);
  return static_cast<long>(n);
}

bool environment(const char* name, char* out, std::size_t size) noexcept {
  const auto found = the_world().environment.find(name);
  // An empty value counts as unset, and one without room for its terminator is refused, not cut:
  // size 4 takes "abc" but not "abcd".
  if (found == the_world().environment.end() || found->second.empty() ||
      found->second.size() >= size) {
    return false;
  }
  copy(found->second, out, size);
  return true;
}

std::uint64_t now_ns() noexcept { return the_world().clock += 1000; }

// Threads numbered 1, 2, ... in the order they first ask.
std::uint32_t thread_id() noexcept {
  thread_local std::uint32_t id = fake::next_thread++;
  return id;
}

std::uint32_t process_id() noexcept { return 42; }

void yield() noexcept {
  ++the_world().yields;
  std::this_thread::yield();
}

bool library_path(char* out, std::size_t size) noexcept {
  copy("/fake/libfake_trace.so", out, size);
  return true;
}

bool same_library(const void* a, const void* b) noexcept { return a == b; }

bool absolute_path(const char* path, char* out, std::size_t size) noexcept {
  const std::string joined = the_world().current_folder + path;
  if (joined.size() >= size) return false;
  copy(joined, out, size);
  return true;
}

bool holds_loader_lock() noexcept { return the_world().holds_loader_lock; }

bool windows_paths() noexcept { return the_world().windows; }

}  // namespace systemepc::tracer::os
