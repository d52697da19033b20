#include "tracer/tracer.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "entry_points/table.h"
#include "entry_points/visit.h"
#include "measured_call/measured_call.h"
#include "tracer/call_entry.h"
#include "tracer/channels.h"
#include "tracer/os.h"

namespace systemepc::tracer {

namespace {

using entry_points::family;

// A call that has started and not yet returned. A slot is taken under the
// lock (sequence stored last) and given back by its call without it
// (sequence 0): index and thread change only while the lock is held.
struct running_call {
  std::atomic<std::uint64_t> sequence;
  std::uint32_t index;
  std::uint32_t thread;
};

// The last call from one place of a host's code (its return address) on
// one thread, for the convention check.
struct call_site {
  std::uint32_t thread;
  std::uintptr_t return_address;
  std::uintptr_t stack;
  std::uint32_t index;
  int repeats;  // calls in a row after which the stack had moved the wrong way
};

constexpr int running_max = 8;
constexpr int site_max = 32;

struct tracer_state {
  std::atomic_flag busy;  // the lock of what follows, held for a few steps only
  std::uint64_t started;
  running_call running[running_max];
  call_site sites[site_max];
  int next_site;

  // Set at load, read by every call.
  bool tracing;
  std::intptr_t file;
  std::uint64_t loaded_at;
  char driver[path_max];
  char trace[path_max];  // for the trace of a forked child
  char settings_file[path_max];
  const char* tracer_path;
  const void* own_mark;  // an address inside the tracer itself
  bool child_session;    // in a forked child whose first call is yet to come

  // The driver, loaded by the first call: the state tells every later call
  // when what follows is set (driver_loaded, with release and acquire).
  std::atomic<int> driver_state;
  std::atomic<std::uint32_t> loading_thread;
  void* library;
  void* entries[entry_points::count];
  int named[name_list_count];
};

// driver_forked: loaded in the parent of a forked child that has not
// called yet.
enum : int { driver_waiting, driver_loading, driver_loaded, driver_forked };

// What every call shares, built by the compiler: nothing runs before load.
constinit tracer_state shared{};

class hold {
 public:
  hold() noexcept {
    while (shared.busy.test_and_set(std::memory_order_acquire)) os::yield();
  }
  hold(const hold&) = delete;
  hold& operator=(const hold&) = delete;
  ~hold() { shared.busy.clear(std::memory_order_release); }
};

void write(const line& text) noexcept {
  if (shared.tracing && !text.empty()) os::append(shared.file, text.view().data(), text.view().size());
}

// Load, the driver's load and unload write their lines from here, one at a
// time: the driver loads once, after load and before unload.
line load_line;
settings load_settings;

constexpr std::string_view fallback_answer = "as a driver without channels";

std::size_t index_of(std::string_view name) noexcept {
  return entry_points::index_of(*entry_points::find(name));
}

// The stack drift that a host calling this entry point with the other
// convention leaves after each call: a cdecl caller of a stdcall entry point
// removes the arguments again (+bytes), a stdcall caller of a cdecl one
// leaves them (-bytes).
int wrong_convention_drift(const entry_points::entry_point& e) noexcept {
  const int bytes = entry_points::argument_bytes(e.signature);
  return e.family == family::c ? -bytes : bytes;
}

// The channels each name list names: channel 0 up to its first empty name.
void read_name_lists() noexcept {
  for (int list = 0; list < name_list_count; ++list) {
    const std::size_t index = index_of(name_list_names[list]);
    void* address = shared.entries[index];
    int named = 0;
    using names = entry_points::shape<const char*, int>;
    const int expected = expected_stack_delta(family::plain, entry_points::signature::text_int);
    while (address != nullptr && named < longest_name_list) {
      int delta = 0;
      const char* name =
          call_entry<names::std_pointer, const char*>(address, expected, delta, named);
      if (name == nullptr || name[0] == '\0') break;
      ++named;
    }
    shared.named[list] = named;
  }
}

void add_ready(line& l) noexcept {
  l.start(trace::line_kind::ready);
  for (int list = 0; list < name_list_count; ++list) {
    l.add(' ');
    l.add(name_list_names[list]);
    l.add('=');
    l.add_unsigned(static_cast<std::uint64_t>(shared.named[list]));
  }
  l.add('\n');
}

void load_driver() noexcept {
  line& l = load_line;
  l.clear();
  char why[512] = "";
  shared.library = os::open_library(shared.driver, why, sizeof why);
  if (shared.library == nullptr) {
    l.start(trace::line_kind::error);
    l.add(" driver ");
    l.add_quoted(shared.driver);
    l.add(" not loaded: ");
    l.add_quoted(why);
    l.add("; every call answers ");
    l.add(fallback_answer);
    l.add('\n');
    return;
  }
  int missing = 0;
  for (std::size_t i = 0; i < entry_points::count; ++i) {
    shared.entries[i] = os::find_symbol(shared.library, entry_points::all[i].name.data());
    if (shared.entries[i] == nullptr) ++missing;
  }
  if (shared.entries[index_of("ea")] != nullptr &&
      os::same_library(shared.entries[index_of("ea")], shared.own_mark)) {
    os::close_library(shared.library);
    shared.library = nullptr;
    for (void*& e : shared.entries) e = nullptr;
    l.start(trace::line_kind::error);
    l.add(" driver is this tracer itself (");
    l.add(shared.tracer_path);
    l.add("): name the real driver; every call answers ");
    l.add(fallback_answer);
    l.add('\n');
    return;
  }
  if (missing == static_cast<int>(entry_points::count)) {
    l.start(trace::line_kind::error);
    l.add(" driver exports none of the ");
    l.add_unsigned(entry_points::count);
    l.add(" entry points; every call answers ");
    l.add(fallback_answer);
    l.add('\n');
  } else if (missing > 0) {
    l.start(trace::line_kind::error);
    l.add(" driver lacks ");
    l.add_unsigned(static_cast<std::uint64_t>(missing));
    l.add(" of the ");
    l.add_unsigned(entry_points::count);
    l.add(" entry points:");
    for (std::size_t i = 0; i < entry_points::count; ++i) {
      if (shared.entries[i] != nullptr) continue;
      l.add(' ');
      l.add(entry_points::all[i].name);
    }
    l.add("; their calls answer ");
    l.add(fallback_answer);
    l.add('\n');
  }
  read_name_lists();
  add_ready(l);
}

}  // namespace

namespace {

// What every session starts from, whatever an earlier one left.
void new_session() noexcept {
  shared.started = 0;
  for (running_call& r : shared.running) r.sequence.store(0, std::memory_order_relaxed);
  shared.next_site = 0;
  for (call_site& s : shared.sites) s = {};
  shared.loaded_at = os::now_ns();
}

// Opens the trace and writes the load line, with problem's error line
// after it when there is one.
void open_trace(const char* problem) noexcept {
  shared.file = os::open_trace(shared.trace);
  shared.tracing = shared.file != -1;
  line& l = load_line;
  l.clear();
  l.start_load();
  l.add(" pid=");
  l.add_unsigned(os::process_id());
  l.add(" thread=");
  l.add_unsigned(os::thread_id());
  l.add(" tracer=");
  l.add_quoted(shared.tracer_path);
  if (shared.settings_file[0] != '\0') {
    l.add(" settings=");
    l.add_quoted(shared.settings_file);
  }
  l.add(" driver=");
  l.add_quoted(shared.driver);
  l.add('\n');
  if (problem[0] != '\0') {
    l.start(trace::line_kind::error);
    l.add(" settings: ");
    l.add_quoted(problem);
    l.add('\n');
  }
  write(l);
}

// A path with a folder in it, relative to the folder of this moment (as the
// trace file's is): the host may change folder before its first call. A bare
// file name is the OS's to search for.
bool relative_with_folder(const char* path) noexcept {
  const bool windows = os::windows_paths();
  auto separator = [windows](char c) { return c == '/' || (windows && c == '\\'); };
  if (separator(path[0]) || (windows && path[0] != '\0' && path[1] == ':')) return false;
  for (const char* p = path; *p != '\0'; ++p) {
    if (separator(*p)) return true;
  }
  return false;
}

}  // namespace

void load(const identity& who, const void* own_mark) noexcept {
  new_session();
  for (int& n : shared.named) n = 0;
  for (void*& e : shared.entries) e = nullptr;
  shared.library = nullptr;
  shared.child_session = false;
  shared.tracer_path = who.tracer_path;
  shared.own_mark = own_mark;
  shared.loading_thread.store(0, std::memory_order_relaxed);
  shared.driver_state.store(driver_waiting, std::memory_order_release);
  settings& s = load_settings;
  read_settings(who, s);
  std::memcpy(shared.driver, s.driver, sizeof shared.driver);
  if (relative_with_folder(s.driver) &&
      !os::absolute_path(s.driver, shared.driver, sizeof shared.driver)) {
    std::memcpy(shared.driver, s.driver, sizeof shared.driver);
  }
  std::memcpy(shared.trace, s.trace, sizeof shared.trace);
  std::memcpy(shared.settings_file, s.file, sizeof shared.settings_file);
  open_trace(s.problem);
}

void forked() noexcept {
  // One thread runs in the child: what a thread of the parent held is free.
  shared.busy.clear(std::memory_order_relaxed);
  if (shared.tracing) os::abandon_trace(shared.file);
  shared.tracing = false;
  shared.child_session = true;
  const int state = shared.driver_state.load(std::memory_order_relaxed);
  if (state == driver_loading) {
    // The parent's thread that was loading it is not in the child: its
    // first call loads it again.
    shared.library = nullptr;
    for (void*& e : shared.entries) e = nullptr;
  }
  shared.driver_state.store(state == driver_loaded ? driver_forked : driver_waiting,
                         std::memory_order_release);
}

void use_driver() noexcept {
  int state = shared.driver_state.load(std::memory_order_acquire);
  if (state == driver_loaded) return;
  if ((state == driver_waiting || state == driver_forked) &&
      shared.driver_state.compare_exchange_strong(state, driver_loading, std::memory_order_acquire)) {
    shared.loading_thread.store(os::thread_id(), std::memory_order_relaxed);
    if (shared.child_session) {
      // A forked child's first call: a session of its own, in a trace of
      // its own (the parent still writes its own).
      shared.child_session = false;
      new_session();
      open_trace("");
    }
    // Its line goes out before the first call's: a driver that crashes in
    // its load leaves the load line alone.
    if (state == driver_forked) {
      load_line.clear();
      add_ready(load_line);
    } else {
      load_driver();
    }
    write(load_line);
    shared.driver_state.store(driver_loaded, std::memory_order_release);
    return;
  }
  // Another thread's first call is loading it: the answer waits for it. A
  // call from the loading thread itself (the driver's load steps calling
  // back) goes on without it rather than wait for itself.
  // Nor does a call made under the OS loader's lock (from a DllMain): the
  // loading thread may be waiting for that lock.
  const std::uint32_t self = os::thread_id();
  while (shared.driver_state.load(std::memory_order_acquire) != driver_loaded) {
    if (shared.loading_thread.load(std::memory_order_relaxed) == self) return;
    if (os::holds_loader_lock()) return;
    os::yield();
  }
}

void unload(bool process_ending) noexcept {
  const bool loaded = shared.driver_state.load(std::memory_order_acquire) == driver_loaded;
  if (loaded && shared.library != nullptr && !process_ending) os::close_library(shared.library);
  shared.driver_state.store(driver_waiting, std::memory_order_relaxed);
  shared.library = nullptr;
  for (void*& e : shared.entries) e = nullptr;
  line& l = load_line;
  l.clear();
  l.start_unload(shared.started);
  l.add(" t=");
  l.add_seconds(os::now_ns() - shared.loaded_at);
  l.add(" driver=");
  l.add_quoted(shared.driver);
  l.add('\n');
  write(l);
  if (shared.tracing) os::close_trace(shared.file);
  shared.tracing = false;
}

void* real_entry(std::size_t index) noexcept { return shared.entries[index]; }

call::call(std::size_t index, const value* arguments, host_stack where) noexcept
    : index_(index), tracing_(shared.tracing) {
  if (!tracing_) return;
  const entry_points::entry_point& e = entry_points::all[index];
  thread_ = os::thread_id();
  {
    const hold h;
    sequence_ = ++shared.started;
    running_call* free_slot = nullptr;
    for (running_call& r : shared.running) {
      const std::uint64_t other = r.sequence.load(std::memory_order_acquire);
      if (other == 0) {
        if (free_slot == nullptr) free_slot = &r;
      } else if (overlap_count_ < 4) {
        // In the order they started.
        int at = overlap_count_++;
        for (; at > 0 && overlaps_[at - 1].sequence > other; --at)
          overlaps_[at] = overlaps_[at - 1];
        overlaps_[at] = {other, r.index, r.thread};
      }
    }
    if (free_slot != nullptr) {
      free_slot->index = static_cast<std::uint32_t>(index);
      free_slot->thread = thread_;
      free_slot->sequence.store(sequence_, std::memory_order_release);
      slot_ = static_cast<int>(free_slot - shared.running);
    }
    if (host::measured_calls_available() && where.return_address != 0) {
      call_site* site = nullptr;
      for (call_site& s : shared.sites) {
        if (s.thread == thread_ && s.return_address == where.return_address) site = &s;
      }
      if (site == nullptr) {
        site = &shared.sites[shared.next_site];
        shared.next_site = (shared.next_site + 1) % site_max;
        *site = {thread_, where.return_address, where.stack, static_cast<std::uint32_t>(index), 0};
      } else {
        const int drift = static_cast<int>(where.stack - site->stack);
        const bool wrong = site->index == index && drift != 0 && drift == wrong_convention_drift(e);
        site->repeats = wrong ? site->repeats + 1 : 0;
        // Twice in a row the same wrong drift: no stack of a correct host
        // at the same call moves like that.
        if (site->repeats >= 2) {
          host_drift_ = drift;
          host_site_ = where.return_address;
        }
        site->stack = where.stack;
        site->index = static_cast<std::uint32_t>(index);
      }
    }
  }

  const int count = entry_points::parameters(e.signature).count;
  const channel_kind kind = channel_kinds[index];
  if (kind.takes_channel && shared.library != nullptr) {
    const channel_reached reached = channel_of(e, arguments[0]);
    channel_ = reached.channel;
    channel_real_ = arguments[0].real;
    channel_rounded_ = reached.rounded;
    const name_list list = kind.list;
    if (list != name_list::none) {
      const int named = shared.named[static_cast<int>(list)];
      channel_unnamed_ = named > 0 && (channel_ < 0 || channel_ >= named);
    }
  }

  // The arguments as they came, texts included: they are read now, before
  // the driver may reuse a result string the host passed back in.
  line_.start_call(sequence_, e.name);
  for (int i = 0; i < count; ++i) {
    line_.add(' ');
    const std::size_t at = line_.view().size();
    line_.add_value(arguments[i]);
    if (i == 0) first_shown_ = {at + 2, line_.view().size() - at - 2};  // after "s:" or "d:"
  }
  line_.add(" -> ");
}

void call::entered() noexcept {
  if (tracing_) entered_ = os::now_ns();
}

void call::returned(int stack_delta) noexcept {
  if (!tracing_) return;
  returned_ = os::now_ns();
  stack_delta_ = stack_delta;
}

void call::finish(const value& result) noexcept {
  if (!tracing_) return;
  const entry_points::entry_point& e = entry_points::all[index_];
  // A text result is copied into the line now: it lives only until the
  // driver's next call that returns text.
  line_.add_value(result);
  line_.add_times(thread_, entered_ - shared.loaded_at, returned_ - entered_);
  line_.add('\n');

  using trace::note_kind;
  auto note = [&](note_kind kind) { line_.start_note(sequence_, kind); };
  for (int i = 0; i < overlap_count_; ++i) {
    note(note_kind::overlap);
    line_.add("started while call ");
    line_.add_unsigned(overlaps_[i].sequence);
    line_.add(" (");
    line_.add(entry_points::all[overlaps_[i].index].name);
    line_.add(", thread ");
    line_.add_unsigned(overlaps_[i].thread);
    line_.add(") was running: the interface takes one call at a time\n");
  }
  if (channel_rounded_) {
    note(note_kind::channel);
    if (e.form == entry_points::form::double_) {
      line_.add_shortest(channel_real_);
    } else {
      // The text as the call line shows it: by now the driver may have
      // written its answer over the host's string.
      line_.add(std::string_view(line_.view().data() + first_shown_.at, first_shown_.size));
    }
    line_.add(" is not a channel number: the driver reads channel ");
    line_.add_decimal(channel_);
    line_.add('\n');
  }
  if (channel_unnamed_) {
    const int list = static_cast<int>(channel_kinds[index_].list);
    note(note_kind::channel);
    line_.add_decimal(channel_);
    line_.add(" is not one the driver names (");
    line_.add(name_list_names[list]);
    if (shared.named[list] == 1) {
      line_.add(" names channel 0 only)\n");
    } else {
      line_.add(" names 0 to ");
      line_.add_unsigned(static_cast<std::uint64_t>(shared.named[list] - 1));
      line_.add(")\n");
    }
  }
  if (host_drift_ != 0) {
    note(note_kind::stack);
    line_.add("the host's stack moved by ");
    line_.add_decimal(host_drift_);
    line_.add(" bytes between each of the last three calls of ");
    line_.add(e.name);
    line_.add(" from return address 0x");
    for (int shift = 28; shift >= 0; shift -= 4) {
      line_.add("0123456789abcdef"[(host_site_ >> shift) & 15]);
    }
    if (e.family == family::c) {
      line_.add(
          ": the host leaves its arguments on the stack, as for stdcall, where the c family"
          " is cdecl\n");
    } else {
      line_.add(
          ": the host removes its arguments again, as for cdecl, where this family is"
          " stdcall\n");
    }
  }
  const int expected = expected_stack_delta(e.family, e.signature);
  if (stack_delta_ != expected && real_entry(index_) != nullptr) {
    note(note_kind::driver);
    const int bytes = entry_points::argument_bytes(e.signature);
    line_.add(e.name);
    line_.add(" removed ");
    line_.add_decimal(bytes + stack_delta_);
    line_.add(" of its ");
    line_.add_decimal(bytes);
    line_.add(e.family == family::c
                  ? " argument bytes from the stack, where the c family (cdecl) leaves them to"
                    " the caller"
                  : " argument bytes from the stack, where this family (stdcall) removes them"
                    " all");
    line_.add(": the tracer put the stack back\n");
  }
  write(line_);
  if (slot_ >= 0) shared.running[slot_].sequence.store(0, std::memory_order_release);
}

}  // namespace systemepc::tracer
