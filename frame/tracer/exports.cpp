// The tracer's exports: every entry point of the list, with the convention
// of its family, made from its line in the list. Each one forwards its
// arguments unchanged to the driver's entry point of the same name (or
// answers as a driver without channels when there is none), returns the
// driver's answer unchanged, and traces the call.
#include <cstddef>
#include <type_traits>

#include "entry_points/conventions.h"
#include "entry_points/table.h"
#include "tracer/call_entry.h"
#include "tracer/fallback.h"
#include "tracer/tracer.h"

namespace systemepc::tracer {

namespace {

// One export's call, made as traced(...)(arguments): Pointer is the
// export's own pointer type, R and A come from its fallback.
template <class Pointer, class R, class... A>
struct traced_call {
  std::size_t index;
  R (*fallback)(A...) noexcept;
  host_stack where;

  R operator()(A... arguments) const noexcept {
    use_driver();
    const value values[] = {value::of(arguments)..., value{}};
    call c(index, values, where);
    const entry_points::entry_point& e = entry_points::all[index];
    const int expected = expected_stack_delta(e.family, e.signature);
    void* address = real_entry(index);
    c.entered();
    int delta = expected;
    const R result = address != nullptr
                         ? call_entry<Pointer, R>(address, expected, delta, arguments...)
                         : fallback(arguments...);
    c.returned(delta);
    c.finish(value::of(result));
    return result;
  }
};

template <class Pointer, class R, class... A>
traced_call<Pointer, R, A...> traced(std::size_t index, R (*fallback)(A...) noexcept,
                                     host_stack where) noexcept {
  return {index, fallback, where};
}

// The stack pointer at the host's call instruction is the address just
// above the return address, two words above this frame's base.
host_stack host_stack_at(void* frame, void* return_address) noexcept {
  return {reinterpret_cast<std::uintptr_t>(frame) + 2 * sizeof(void*),
          reinterpret_cast<std::uintptr_t>(return_address)};
}

}  // namespace

}  // namespace systemepc::tracer

// The public header declares each one; a definition whose type differs from
// its declaration does not compile.
#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                            \
  extern "C" SYSTEMEPC_API SYSTEMEPC_RESULT_##signature_ SYSTEMEPC_CONVENTION_##family_ name_      \
      SYSTEMEPC_PARAMETERS_##signature_ noexcept {                                                 \
    constexpr std::size_t index =                                                                  \
        systemepc::entry_points::index_of(*systemepc::entry_points::find(#name_));                 \
    return systemepc::tracer::traced<SYSTEMEPC_POINTER_TYPE(family_, signature_)>(                 \
        index, &systemepc::tracer::fallback::stem_::form_,                                         \
        systemepc::tracer::host_stack_at(__builtin_frame_address(0), __builtin_return_address(0))) \
        SYSTEMEPC_ARGUMENTS_##signature_;                                                          \
  }                                                                                                \
  static_assert(std::is_same_v<decltype(&name_), SYSTEMEPC_POINTER_TYPE(family_, signature_)>);
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
