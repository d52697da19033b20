#include "calls.h"

#include "text.h"

namespace systemepc::probe {

value call(const driver& d, std::string_view name, std::initializer_list<value> arguments) {
  return d.call_measured(name, arguments).result;
}

const char* call_text(const driver& d, std::string_view name,
                      std::initializer_list<value> arguments) {
  return std::get<const char*>(call(d, name, arguments));
}

std::string show(const copied_result& result) {
  if (const auto* x = std::get_if<int>(&result.raw)) return std::to_string(*x);
  if (const auto* x = std::get_if<double>(&result.raw)) return write_double(*x);
  return result.text ? utf8_from_cp1252(*result.text) : "(null)";
}

}  // namespace systemepc::probe
