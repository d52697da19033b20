// A core that tells whether its calls overlap: ea(1) counts itself in
// progress, keeps the most calls it saw in progress at once, and waits a
// while for another call to come in beside it; ea(0) answers that most and
// starts counting afresh. Every other operation answers as the null core does.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/core.h"
#include "core/null_core.h"

namespace systemepc::core {

namespace {

std::atomic<int> in_progress{0};
std::atomic<int> most{0};

// Long enough for a call from another thread to start beside this one,
// unless the frame keeps it out.
constexpr int wait_loads = 2'000'000;

std::int32_t overlapping_call() noexcept {
  const int now = in_progress.fetch_add(1, std::memory_order_acq_rel) + 1;
  int seen = most.load(std::memory_order_relaxed);
  while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  for (int i = 0; i < wait_loads && in_progress.load(std::memory_order_acquire) < 2; ++i) {
  }
  const int beside = in_progress.load(std::memory_order_acquire);
  seen = most.load(std::memory_order_relaxed);
  while (beside > seen && !most.compare_exchange_weak(seen, beside, std::memory_order_relaxed)) {
  }
  in_progress.fetch_sub(1, std::memory_order_acq_rel);
  return 1;
}

}  // namespace

void load() noexcept {}
void unload() noexcept {}

std::int32_t ea(std::int32_t channel) noexcept {
  if (channel == 0) return most.exchange(0, std::memory_order_acq_rel);
  if (channel == 1) return overlapping_call();
  return null::ea(channel);
}
double ead(std::int32_t channel) noexcept { return null::ead(channel); }
std::int32_t eb(std::int32_t channel) noexcept { return null::eb(channel); }

std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept {
  return null::sa(channel, value);
}
double sad(std::int32_t channel, double value) noexcept { return null::sad(channel, value); }
std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept {
  return null::sb(channel, value);
}
std::int32_t rsa(std::int32_t channel) noexcept { return null::rsa(channel); }
double rsad(std::int32_t channel) noexcept { return null::rsad(channel); }
std::int32_t rsb(std::int32_t channel) noexcept { return null::rsb(channel); }

std::string_view nea(std::int32_t channel) noexcept { return null::nea(channel); }
std::string_view nead(std::int32_t channel) noexcept { return null::nead(channel); }
std::string_view neb(std::int32_t channel) noexcept { return null::neb(channel); }
std::string_view nsa(std::int32_t channel) noexcept { return null::nsa(channel); }
std::string_view nsad(std::int32_t channel) noexcept { return null::nsad(channel); }
std::string_view nsb(std::int32_t channel) noexcept { return null::nsb(channel); }

std::string_view titre() noexcept { return "overlap"; }
std::string_view ctitre() noexcept { return "overlap"; }
std::string_view detail() noexcept { return "counts the calls in progress at once"; }
std::string_view cdetail() noexcept { return "counts the calls in progress at once"; }

std::string_view calibration(const char* text) noexcept { return null::calibration(text); }

}  // namespace systemepc::core
