// Calls any of the 99 entry points of the loaded library through a pointer
// found by name, with arguments of every kind; shared by the stress and
// memcheck hosts and the benchmarks.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "interface.h"

namespace systemepc::stress {

namespace interface = systemepc::interface;

// One set of arguments; each entry point takes the ones its signature names.
struct arguments {
  int first_int = 0;
  int second_int = 0;
  double first_double = 0.0;
  double second_double = 0.0;
  const char* first_text = nullptr;
  const char* second_text = nullptr;
};

// What came back: a text (a result string) or a number.
struct result {
  const char* text = nullptr;
  double number = 0.0;
};

struct bound_entry_point {
  const interface::entry_point* description;
  void* address;
};

inline result call(const bound_entry_point& e, const arguments& a) {
  using interface::signature;
  void* f = e.address;
  switch (e.description->signature) {
    case signature::int_int:
      return {nullptr, static_cast<double>(reinterpret_cast<int (*)(int)>(f)(a.first_int))};
    case signature::int_int_int:
      return {nullptr, static_cast<double>(
                           reinterpret_cast<int (*)(int, int)>(f)(a.first_int, a.second_int))};
    case signature::double_int:
      return {nullptr, reinterpret_cast<double (*)(int)>(f)(a.first_int)};
    case signature::double_int_double:
      return {nullptr, reinterpret_cast<double (*)(int, double)>(f)(a.first_int, a.second_double)};
    case signature::double_double:
      return {nullptr, reinterpret_cast<double (*)(double)>(f)(a.first_double)};
    case signature::double_double_double:
      return {nullptr,
              reinterpret_cast<double (*)(double, double)>(f)(a.first_double, a.second_double)};
    case signature::text_void:
      return {reinterpret_cast<const char* (*)()>(f)(), 0.0};
    case signature::text_int:
      return {reinterpret_cast<const char* (*)(int)>(f)(a.first_int), 0.0};
    case signature::text_double:
      return {reinterpret_cast<const char* (*)(double)>(f)(a.first_double), 0.0};
    case signature::text_text:
      return {reinterpret_cast<const char* (*)(const char*)>(f)(a.first_text), 0.0};
    case signature::text_text_text:
      return {reinterpret_cast<const char* (*)(const char*, const char*)>(f)(a.first_text,
                                                                             a.second_text),
              0.0};
  }
  return {};
}

inline bool returns_text(const interface::entry_point& e) {
  return interface::result_kind(e.signature) == interface::kind::text;
}

// The operations that reach the binary-output set (and so scan the CD
// drives): the binary outputs, and the real-form analog output, whose
// channel 0 is binary output 0.
inline bool reaches_cd_drives(const interface::entry_point& e) {
  const std::string_view op = e.operation;
  return op == "sb" || op == "sbdouble" || op == "sbstr" || op == "sad" || op == "sadouble" ||
         op == "sadstr";
}

// The library loaded with dlopen and its 99 entry points bound by name.
class loaded_library {
 public:
  explicit loaded_library(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    for (const interface::entry_point& e : interface::entry_points) {
      void* address = dlsym(handle_, std::string(e.name).c_str());
      if (address == nullptr) missing_.emplace_back(e.name);
      entry_points_.push_back({&e, address});
    }
  }
  loaded_library(const loaded_library&) = delete;
  loaded_library& operator=(const loaded_library&) = delete;
  ~loaded_library() { unload(); }

  bool loaded() const { return handle_ != nullptr; }
  const std::vector<std::string>& missing() const { return missing_; }
  const std::vector<bound_entry_point>& entry_points() const { return entry_points_; }
  const bound_entry_point* find(std::string_view name) const {
    for (const bound_entry_point& e : entry_points_) {
      if (e.description->name == name) return &e;
    }
    return nullptr;
  }
  // dlclose's answer, or 0 when nothing was loaded.
  int unload() {
    const int answer = handle_ != nullptr ? dlclose(handle_) : 0;
    handle_ = nullptr;
    entry_points_.clear();
    return answer;
  }

 private:
  void* handle_;
  std::vector<bound_entry_point> entry_points_;
  std::vector<std::string> missing_;
};

}  // namespace systemepc::stress
