// A driver for the tracer's tests, made from the entry-point list. Each
// entry point keeps what it received in fake_last_call (every argument's
// bits, texts as their addresses) and answers from it: an int result is
// its first argument times 3 plus its second, a double result has the low
// bits of its first argument's, a text result is its own name. Every name
// list names channels 0 to 2. ea(1000) waits until fake_release() is
// called: a second thread's call then overlaps it.
//
// FAKE_ALL_CDECL: every entry point cdecl, wrong for the stdcall families
// on 32-bit x86 Windows.
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <type_traits>

#include "entry_points/signatures.h"

#if defined(_WIN32)
#define FAKE_API __declspec(dllexport)
#else
#define FAKE_API __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64) && !defined(FAKE_ALL_CDECL)
#define FAKE_CONVENTION_plain __stdcall
#define FAKE_CONVENTION_std_ __stdcall
#define FAKE_CONVENTION_c __cdecl
#elif defined(_WIN32) && !defined(_WIN64)
#define FAKE_CONVENTION_plain __cdecl
#define FAKE_CONVENTION_std_ __cdecl
#define FAKE_CONVENTION_c __cdecl
#else
#define FAKE_CONVENTION_plain
#define FAKE_CONVENTION_std_
#define FAKE_CONVENTION_c
#endif

struct fake_call {
  char name[16];
  int count;
  std::uint64_t bits[2];
};

extern "C" {
FAKE_API fake_call fake_last_call;
FAKE_API std::atomic<int> fake_waiting{0};
FAKE_API void fake_release();
}

namespace {

std::atomic<bool> released{false};

std::uint64_t bits_of(int v) { return static_cast<std::uint32_t>(v); }
std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }
std::uint64_t bits_of(const char* v) { return reinterpret_cast<std::uintptr_t>(v); }

template <class R>
auto answer(const char* name, std::string_view stem) {
  return [name, stem](auto... arguments) -> R {
    fake_call& last = fake_last_call;
    std::strncpy(last.name, name, sizeof last.name - 1);
    last.count = 0;
    ((last.bits[last.count++] = bits_of(arguments)), ...);
    const std::uint64_t first = last.count > 0 ? last.bits[0] : 0;
    const std::uint64_t second = last.count > 1 ? last.bits[1] : 0;
    if (std::string_view(name) == "ea" && first == 1000) {
      fake_waiting = 1;
      while (!released) std::this_thread::yield();
      fake_waiting = 0;
      released = false;
    }
    if constexpr (std::is_same_v<R, const char*>) {
      if (stem.starts_with('n')) return first <= 2 ? "fake name" : "";
      return name;
    } else if constexpr (std::is_same_v<R, double>) {
      return std::bit_cast<double>((first & 0xFFFFFFFFFFFFF) | 0x4000000000000000);
    } else {
      return static_cast<int>(static_cast<std::uint32_t>(first * 3 + second));
    }
  };
}

}  // namespace

void fake_release() { released = true; }

#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                            \
  extern "C" FAKE_API SYSTEMEPC_RESULT_##signature_ FAKE_CONVENTION_##family_ name_                \
      SYSTEMEPC_PARAMETERS_##signature_;                                                           \
  SYSTEMEPC_RESULT_##signature_ FAKE_CONVENTION_##family_ name_                                    \
      SYSTEMEPC_PARAMETERS_##signature_ {                                                          \
    return answer<SYSTEMEPC_RESULT_##signature_>(#name_, #stem_) SYSTEMEPC_ARGUMENTS_##signature_; \
  }
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
