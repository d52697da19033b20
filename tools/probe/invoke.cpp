#include "invoke.h"

#include <stdexcept>
#include <string>

#include "systemepc.h"

namespace systemepc::probe {

namespace {

// The two conventions of the header: stdcall on 32-bit Windows for the
// unprefixed and std families, cdecl for the c family; one C convention
// elsewhere.
struct std_convention {
  template <class R, class... A>
  using pointer = R(SYSTEMEPC_STD*)(A...);
};
struct c_convention {
  template <class R, class... A>
  using pointer = R(SYSTEMEPC_C*)(A...);
};

template <class Convention, class R, class... A>
R call(void* address, A... arguments) {
  return reinterpret_cast<typename Convention::template pointer<R, A...>>(address)(arguments...);
}

template <class Convention>
value invoke_as(void* address, interface::signature s, std::span<const value> a) {
  using interface::signature;
  using text = const char*;
  switch (s) {
    case signature::int_int:
      return call<Convention, int>(address, std::get<int>(a[0]));
    case signature::int_int_int:
      return call<Convention, int>(address, std::get<int>(a[0]), std::get<int>(a[1]));
    case signature::double_int:
      return call<Convention, double>(address, std::get<int>(a[0]));
    case signature::double_int_double:
      return call<Convention, double>(address, std::get<int>(a[0]), std::get<double>(a[1]));
    case signature::double_double:
      return call<Convention, double>(address, std::get<double>(a[0]));
    case signature::double_double_double:
      return call<Convention, double>(address, std::get<double>(a[0]), std::get<double>(a[1]));
    case signature::text_void:
      return call<Convention, text>(address);
    case signature::text_int:
      return call<Convention, text>(address, std::get<int>(a[0]));
    case signature::text_double:
      return call<Convention, text>(address, std::get<double>(a[0]));
    case signature::text_text:
      return call<Convention, text>(address, std::get<text>(a[0]));
    case signature::text_text_text:
      return call<Convention, text>(address, std::get<text>(a[0]), std::get<text>(a[1]));
  }
  throw std::logic_error("unknown signature");
}

}  // namespace

value invoke(void* address, const interface::entry_point& entry, std::span<const value> arguments) {
  if (static_cast<int>(arguments.size()) != interface::parameters(entry.signature).count) {
    throw std::logic_error("wrong argument count for " + std::string(entry.name));
  }
  if (entry.family == interface::family::c)
    return invoke_as<c_convention>(address, entry.signature, arguments);
  return invoke_as<std_convention>(address, entry.signature, arguments);
}

}  // namespace systemepc::probe
