// Calling an entry point with its argument words pushed by hand, and
// measuring how the call leaves the stack pointer: where the families'
// conventions differ (32-bit x86 Windows), this tells stdcall from cdecl,
// and a driver that gets its convention wrong cannot unbalance the caller.
//
// Library code on its own: no C++ runtime, no exceptions, nothing but this
// header's types, so that a driver may link it as well as a host.
#pragma once

#include <bit>
#include <cstdint>

namespace systemepc::host {

// False where there is a single calling convention and nothing to measure.
bool measured_calls_available();

struct measured_call {
  // The stack pointer after the call minus the one before the pushes: 0 when
  // the callee removed its arguments (stdcall), -bytes when it left them to
  // the caller (cdecl).
  int stack_delta = 0;
  std::uint32_t integer = 0;  // an int or pointer result
  double real = 0.0;          // a double result, taken off the x87 stack
};

// A call's arguments as C pushes them on 32-bit x86, first word lowest: an
// int or a pointer one word, a double two (its low bits first). At most two
// arguments of two words each.
struct argument_words {
  std::uint32_t words[4] = {};
  int count = 0;

  void push(int v) noexcept { words[count++] = static_cast<std::uint32_t>(v); }
  void push(double v) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    words[count++] = static_cast<std::uint32_t>(bits);
    words[count++] = static_cast<std::uint32_t>(bits >> 32);
  }
  void push(const char* v) noexcept {
    words[count++] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v));
  }
  int bytes() const noexcept { return count * 4; }
};

// Pushes bytes / 4 argument words (first word lowest, as C pushes them),
// calls function and puts the stack pointer back as it was before the pushes.
// Where measured_calls_available() is false it calls nothing and answers zeros.
measured_call call_measured_words(void* function, const std::uint32_t* words, int bytes,
                                  bool returns_double);

}  // namespace systemepc::host
