// The one lock of a serialized driver (systemepc_add_driver(... SERIALIZED)):
// every entry point holds it across its core call, so that a host that
// calls from several threads at once still reaches the core one call at a
// time. An atomic flag, spun on briefly and then waited for by giving the
// processor away: no C++ runtime, no OS object to make at load.
#pragma once

#include <atomic>

namespace systemepc::boundary {

// Lets another thread run (sched_yield, SwitchToThread): boundary/<os>/call_lock.cpp.
void yield_thread() noexcept;

class call_lock {
 public:
  void lock() noexcept {
    for (unsigned spins = 0;; ++spins) {
      if (!held_.exchange(true, std::memory_order_acquire)) return;
      // Wait on plain loads, not on writes that would take the cache line
      // from the holder; past a short spin, a holder that is not running is
      // given the processor.
      while (held_.load(std::memory_order_relaxed)) {
        if (++spins > spins_before_yield) yield_thread();
      }
    }
  }
  void unlock() noexcept { held_.store(false, std::memory_order_release); }

 private:
  static constexpr unsigned spins_before_yield = 64;
  std::atomic<bool> held_{false};
};

// The driver's lock (one per library).
call_lock& the_call_lock() noexcept;

// Holds the driver's lock for its own lifetime: one entry point's call.
class held_call {
 public:
  held_call() noexcept { the_call_lock().lock(); }
  ~held_call() { the_call_lock().unlock(); }
  held_call(const held_call&) = delete;
  held_call& operator=(const held_call&) = delete;
};

}  // namespace systemepc::boundary
