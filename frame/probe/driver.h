// A loaded driver with its entry points looked up once by their bare names.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "entry_points/table.h"
#include "invoke.h"
#include "os.h"

namespace systemepc::probe {

class driver {
 public:
  // False with a reason when the file does not load.
  bool open(const std::string& path, std::string& error);

  int resolved_count() const;
  void* address(std::string_view name) const;
  bool has(std::string_view name) const { return address(name) != nullptr; }
  void* lookup(const char* exact_name) const { return library_.symbol(exact_name); }

  // Calls a table entry that resolves (check has() first).
  value call(std::string_view name, std::initializer_list<value> arguments) const;
  const char* call_text(std::string_view name, std::initializer_list<value> arguments) const;

 private:
  loaded_library library_;
  std::array<void*, entry_points::count> addresses_{};
};

// A result copied at once, before the next text call can overwrite it;
// a null text stays distinguishable.
struct copied_result {
  value raw;
  std::optional<std::string> text;  // the bytes of a non-null text result

  friend bool operator==(const copied_result& a, const copied_result& b);
};

copied_result copy_result(const value& result);
// How --call and the reports show a result: ints in decimal, doubles in the
// shortest exact form, texts as UTF-8, a null text as (null).
std::string show(const copied_result& result);

}  // namespace systemepc::probe
