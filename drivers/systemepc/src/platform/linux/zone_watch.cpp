// The watch on the time zone.
#include "platform/linux/zone_watch.h"

#include <cerrno>
#include <cstring>

namespace systemepc::platform {

namespace {

// Relaxed access suffices for the fields guarded by version_ and cache_version_: the acquire load,
// the fences and the release store around them give the order, and a reader drops what it loaded
// if the version moved.
constexpr std::memory_order relaxed = std::memory_order_relaxed;

}  // namespace

// With TZ unset, slot is the index of the closing null: {"A=1", "B=2"} gives slot 2 and neighbour
// "B=2", while {"A=1", "TZ=UTC"} gives slot 1 and that entry itself. An empty array gives slot 0
// and no neighbour.
zone_watch::tz_place zone_watch::find_tz(char** environment) noexcept {
  tz_place place;
  place.environment = environment;
  if (environment == nullptr) return place;
  std::size_t i = 0;
  for (; environment[i] != nullptr; ++i) {
    const char* entry = environment[i];
    if (entry[0] == 'T' && entry[1] == 'Z' && entry[2] == '=') {  // the first, as getenv()
      place.set = true;
      place.slot = i;
      place.neighbour = entry;
      return place;
    }
  }
  place.slot = i;
  place.neighbour = i > 0 ? environment[i - 1] : nullptr;
  return place;
}

// setenv and putenv put a new entry in TZ's slot, or add one past the last;
// unsetenv moves the later entries down; a new array moves `environ`. Each
// of these shows here; a value written into an entry in place shows at the
// next look.
bool zone_watch::still_at(const tz_place& place, char** environment) noexcept {
  if (environment != place.environment) return false;
  if (environment == nullptr) return true;
  if (place.set) return environment[place.slot] == place.neighbour;
  // The null alone proves too little: when an entry is removed and the later ones move down, the
  // old slot can still hold null, but the place before it no longer holds the same last entry.
  return environment[place.slot] == nullptr &&
         (place.slot == 0 || environment[place.slot - 1] == place.neighbour);
}

zone_watch::zone zone_watch::read_zone(const tz_place& place) const noexcept {
  zone now;
  now.valid = true;
  now.tz_set = place.set;
  if (place.set) {
    const char* value = place.neighbour + 3;
    now.tz_length = std::strlen(value);
    // Up to 255 bytes are kept, without a terminator, as same_as() compares by length. A longer
    // value makes the zone invalid, so each look reloads.
    if (now.tz_length >= sizeof now.tz) {
      now.valid = false;
    } else {
      std::memcpy(now.tz, value, now.tz_length);
    }
    return now;
  }
  now.file_error = calls_->zone_file(calls_->context, &now.file);
  // No file: UTC, until one comes. Any other failure (statx refused, say)
  // leaves nothing to compare: every look then tells the C library.
  if (now.file_error != 0 && now.file_error != ENOENT) now.valid = false;
  // Cleared so that two looks that both find no file compare equal, whatever the failed call left
  // in the identity.
  if (now.file_error != 0) now.file = {};
  return now;
}

// An invalid zone equals nothing, not even itself. As seen_ starts invalid, the first look
// reloads.
bool zone_watch::zone::same_as(const zone& other) const noexcept {
  if (!valid || !other.valid || tz_set != other.tz_set) return false;
  if (tz_set) return tz_length == other.tz_length && std::memcmp(tz, other.tz, tz_length) == 0;
  return file_error == other.file_error && file.device_major == other.file.device_major &&
         file.device_minor == other.file.device_minor && file.inode == other.file.inode &&
         file.modified_seconds == other.file.modified_seconds &&
         file.modified_nanoseconds == other.file.modified_nanoseconds;
}

// Takes no lock: the loaded fields count only if the version was even and is unchanged afterwards.
// On false, *generation may already be written, and the caller must replace it.
bool zone_watch::fresh(std::uint32_t* generation) const noexcept {
  const std::uint32_t version = version_.load(std::memory_order_acquire);
  if ((version & 1) != 0) return false;
  const bool looked = looked_.load(relaxed);
  const bool coarse = use_coarse_.load(relaxed);
  const std::int64_t next = next_look_.load(relaxed);
  tz_place place;
  place.environment = environment_.load(relaxed);
  place.set = tz_set_.load(relaxed);
  place.slot = slot_.load(relaxed);
  place.neighbour = neighbour_.load(relaxed);
  *generation = generation_.load(relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  // Must come before still_at(), which indexes the array: fields mixed from two looks could pair
  // one array with another's slot.
  if (version_.load(relaxed) != version || !looked) return false;
  std::int64_t now = 0;
  if (!calls_->monotonic(calls_->context, coarse, &now) || now >= next) return false;
  return still_at(place, calls_->environment(calls_->context));
}

// Threads that find the state stale queue here, and each makes its own look once it holds the
// lock.
std::uint32_t zone_watch::look() noexcept {
  while (busy_.test_and_set(std::memory_order_acquire)) {
  }
  if (!chosen_) {
    const std::int64_t resolution = calls_->coarse_resolution(calls_->context);
    // The same test as in period_for(), so that clock and period match: a resolution of 1 ms gives
    // the coarse clock and 8 ms, 4 ms the coarse clock and 2 ms, 10 ms the fine clock and 8 ms.
    coarse_ = resolution > 0 && 10'000'000 - 2 * resolution >= shortest_coarse_period;
    period_ = period_for(resolution);
    chosen_ = true;
  }
  // The look starts with its clock reading: what it sees is at least as
  // new as that.
  std::int64_t started = 0;
  const bool timed = calls_->monotonic(calls_->context, coarse_, &started);
  const tz_place place = find_tz(calls_->environment(calls_->context));
  const zone now = read_zone(place);
  std::uint32_t generation = generation_.load(relaxed);
  // The reload precedes the publishing of the new generation, so a reader holding that generation
  // converts in a zone at least as new.
  if (!now.valid || !seen_.same_as(now)) {
    calls_->reload(calls_->context);
    seen_ = now;
    ++generation;
  }
  // Only the lock's holder writes the version, so a plain load and store do. It is odd until the
  // last store below, which turns readers away meanwhile.
  const std::uint32_t version = version_.load(relaxed);
  version_.store(version + 1, relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  looked_.store(timed, relaxed);  // an unreadable clock: look at every reading
  use_coarse_.store(coarse_, relaxed);
  next_look_.store(started + period_, relaxed);
  environment_.store(place.environment, relaxed);
  tz_set_.store(place.set, relaxed);
  slot_.store(place.slot, relaxed);
  neighbour_.store(place.neighbour, relaxed);
  generation_.store(generation, relaxed);
  version_.store(version + 2, std::memory_order_release);
  busy_.clear(std::memory_order_release);
  return generation;
}

// A new generation misses here, so a zone change needs no clearing of the cache. On a miss *fields
// is untouched.
bool zone_watch::cached(std::int64_t time, std::uint32_t generation,
                        std::tm* fields) const noexcept {
  const std::uint32_t version = cache_version_.load(std::memory_order_acquire);
  if ((version & 1) != 0) return false;
  const bool valid = cache_valid_.load(relaxed);
  const std::int64_t kept_time = cache_time_.load(relaxed);
  const std::uint32_t kept_generation = cache_generation_.load(relaxed);
  int kept[9];
  for (int i = 0; i < 9; ++i) kept[i] = cache_fields_[i].load(relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (cache_version_.load(relaxed) != version || !valid || kept_time != time ||
      kept_generation != generation) {
    return false;
  }
  *fields = std::tm{};
  fields->tm_year = kept[0];
  fields->tm_mon = kept[1];
  fields->tm_mday = kept[2];
  fields->tm_hour = kept[3];
  fields->tm_min = kept[4];
  fields->tm_sec = kept[5];
  fields->tm_wday = kept[6];
  fields->tm_yday = kept[7];
  fields->tm_isdst = kept[8];
  return true;
}

void zone_watch::keep(std::int64_t time, std::uint32_t generation, const std::tm& fields) noexcept {
  // Skipping costs only a later conversion, since the caller already has its result.
  if (keeping_.test_and_set(std::memory_order_acquire)) return;  // another thread keeps its own
  const int values[9] = {fields.tm_year, fields.tm_mon,  fields.tm_mday,
                         fields.tm_hour, fields.tm_min,  fields.tm_sec,
                         fields.tm_wday, fields.tm_yday, fields.tm_isdst};
  const std::uint32_t version = cache_version_.load(relaxed);
  cache_version_.store(version + 1, relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  cache_valid_.store(true, relaxed);
  cache_time_.store(time, relaxed);
  cache_generation_.store(generation, relaxed);
  for (int i = 0; i < 9; ++i) cache_fields_[i].store(values[i], relaxed);
  cache_version_.store(version + 2, std::memory_order_release);
  keeping_.clear(std::memory_order_release);
}

bool zone_watch::local_fields(std::int64_t time, std::tm* fields) noexcept {
  std::uint32_t generation = 0;
  if (!fresh(&generation)) generation = look();
  if (cached(time, generation, fields)) return true;
  std::tm converted{};
  // A failure is not kept, so the same time is tried again at the next call.
  if (!calls_->convert(calls_->context, time, &converted)) return false;
  // The generation was taken before the conversion. If another thread reloads in between, the
  // newer fields are filed under the older number, and readings with the new one miss them.
  keep(time, generation, converted);
  *fields = std::tm{};
  // Only these nine fields are copied, as in cached(), so a hit and a miss give the same result
  // and any further members of std::tm stay zero.
  fields->tm_year = converted.tm_year;
  fields->tm_mon = converted.tm_mon;
  fields->tm_mday = converted.tm_mday;
  fields->tm_hour = converted.tm_hour;
  fields->tm_min = converted.tm_min;
  fields->tm_sec = converted.tm_sec;
  fields->tm_wday = converted.tm_wday;
  fields->tm_yday = converted.tm_yday;
  fields->tm_isdst = converted.tm_isdst;
  return true;
}

}  // namespace systemepc::platform
