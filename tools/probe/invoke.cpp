/*
 * Turns a signature known only at run time into compile-time types, so that variants can be
 * unpacked into a typed call. The argument count is checked first, because the unpacking indexes
 * the span without bounds checks.
 */
#include "invoke.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "entry_points/visit.h"

namespace systemepc::probe {

value invoke(void* address, const entry_points::entry_point& entry,
             std::span<const value> arguments) {
  if (static_cast<int>(arguments.size()) != entry_points::parameters(entry.signature).count) {
    throw std::logic_error("wrong argument count for " + std::string(entry.name));
  }
  return entry_points::visit(entry.signature, [&](auto shape) -> value {
    using S = decltype(shape);
    // std::get throws std::bad_variant_access when an argument holds another kind than its
    // parameter; an int is not widened to double.
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
      return entry_points::call<S>(
          address, entry.family,
          std::get<std::tuple_element_t<i, typename S::arguments>>(arguments[i])...);
    }(std::make_index_sequence<S::arity>{});
  });
}

}  // namespace systemepc::probe
