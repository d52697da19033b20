// The trace file as the tracer writes it into a mapping, on Linux: what a
// host killed by SIGKILL or by its own segmentation fault leaves, a full
// file system, trace files that are pipes, a host that forks, and a driver
// in the host's global scope before the tracer. Each host is a child
// process of the test, which loads the built tracer in front of the fake
// driver (ea(n) answers 3n; ea(1000) waits, and is never called here).
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "read_file.h"
#include "temporary_folder.h"

namespace systemepc::tracer {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

const std::string tracer_path = TRACER_BIN "/" TRACER_FILE;
const std::string fake_path = TRACER_BIN "/" FAKE_DRIVER_FILE;

using ea_function = int (*)(int);

// The tracer loaded in this process with its driver and trace named in
// the environment; null when it does not load.
void* load_tracer(const std::string& trace, const std::string& driver = fake_path) {
  setenv("SYSTEMEPC_TRACE_FILE", trace.c_str(), 1);
  setenv("SYSTEMEPC_TRACE_DRIVER", driver.c_str(), 1);
  void* library = dlopen(tracer_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  unsetenv("SYSTEMEPC_TRACE_FILE");
  unsetenv("SYSTEMEPC_TRACE_DRIVER");
  return library;
}

ea_function ea_of(void* library) {
  return library == nullptr ? nullptr : reinterpret_cast<ea_function>(dlsym(library, "ea"));
}

// body run in a child process, which ends with its answer as exit status;
// the child's pid, to be waited for.
pid_t start_child(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

// How the child ended: its exit status, or 128 + the signal that ended it;
// -1 when it did not end within the time given (it is killed then).
int wait_for(pid_t child, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A trace's text up to the NUL bytes a crash leaves past its last line,
// and whether the bytes after that are all NUL but for the cut copy of one
// unfinished line.
struct trace_text {
  std::string lines;  // up to and with the last newline before any NUL
  std::string tail;   // the rest
};
trace_text split(const std::string& whole) {
  const std::size_t nul = whole.find('\0');
  const std::string before = whole.substr(0, nul);
  const std::size_t last = before.rfind('\n');
  const std::size_t cut = last == std::string::npos ? 0 : last + 1;
  return {whole.substr(0, cut), whole.substr(cut)};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    lines.push_back(text.substr(from, at - from));
  }
  return lines;
}

const std::regex well_formed(
    "(load format=1 pid=[0-9]+ thread=[0-9]+ tracer=\"[^\"]*\" driver=\"[^\"]*\""
    "|ready nea=3 nead=3 neb=3 nsa=3 nsad=3 nsb=3"
    "|call [0-9]+ ea i:-?[0-9]+ -> i:-?[0-9]+ thread=[0-9]+ t=[0-9]+\\.[0-9]{9} "
    "dt=[0-9]+\\.[0-9]{9}"
    "|note [0-9]+ overlap started while call [0-9]+ \\(ea, thread [0-9]+\\) was running: the "
    "interface takes one call at a time"
    "|note [0-9]+ channel [0-9]+ is not one the driver names \\(nea names 0 to 2\\)"
    "|unload calls=[0-9]+ t=[0-9]+\\.[0-9]{9} driver=\"[^\"]*\""
    "|error trace file full: the calls from here on are not traced)");

// What every thread of a host records as its calls return: the number of
// calls of it that have returned, in memory shared with the test.
struct returned_counts {
  std::atomic<int> count[8];
};
returned_counts* shared_counts() {
  void* memory = mmap(nullptr, sizeof(returned_counts), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return new (memory) returned_counts{};
}

// Thread t's call i reads channel (t + 1) * 1000000 + i.
int channel_of(int t, int i) { return (t + 1) * 1000000 + i; }

// Thread t calls ea for i = 0, 1, ... and counts each call that returned
// with the right answer.
void call_forever(ea_function ea, returned_counts* counts, int t) {
  for (int i = 0;; ++i) {
    const int channel = channel_of(t, i);
    if (ea(channel) != 3 * channel) _exit(3);
    counts->count[t].store(i + 1, std::memory_order_release);
  }
}

// Checks a killed host's trace: whole lines, then NULs (and at most the cut
// copy of one unfinished line); every call that returned there, each
// thread's in the order it made them.
void expect_every_returned_call(const std::string& trace, const returned_counts& counts,
                                int threads, const std::string& what) {
  const trace_text text = split(read_file(trace));
  for (const std::string& line : lines_of(text.lines)) {
    ASSERT_TRUE(std::regex_match(line, well_formed)) << what << ": a torn line: " << line;
  }
  EXPECT_EQ(text.tail.find('\n'), std::string::npos) << what;
  std::vector<int> next(threads, 0);
  const std::regex call_line("call [0-9]+ ea i:([0-9]+) .*");
  for (const std::string& line : lines_of(text.lines)) {
    std::smatch m;
    if (!std::regex_match(line, m, call_line)) continue;
    const int channel = std::stoi(m[1]);
    const int t = channel / 1000000 - 1, i = channel % 1000000;
    ASSERT_LT(t, threads) << what;
    ASSERT_EQ(i, next[t]) << what << ": thread " << t << "'s calls out of order or missing";
    ++next[t];
  }
  for (int t = 0; t < threads; ++t) {
    EXPECT_GE(next[t], counts.count[t].load())
        << what << ": calls of thread " << t << " returned without their line";
  }
}

class mapped_trace : public ::testing::Test {
 protected:
  testing::temporary_folder folder{"tracer_mapped"};
  std::string trace = (folder.path() / "trace.txt").string();
};

TEST_F(mapped_trace, a_host_killed_at_any_moment_leaves_a_line_for_every_call_that_returned) {
  for (const int threads : {1, 4}) {
    for (int round = 0; round < 8; ++round) {
      fs::remove(trace);
      returned_counts* counts = shared_counts();
      const pid_t host = start_child([&] {
        const ea_function ea = ea_of(load_tracer(trace));
        if (ea == nullptr) return 2;
        std::vector<std::thread> others;
        for (int t = 1; t < threads; ++t) others.emplace_back(call_forever, ea, counts, t);
        call_forever(ea, counts, 0);
        return 0;
      });
      // Once the host calls (its start may take long under an emulator),
      // long enough for a window or two of lines.
      const auto started = std::chrono::steady_clock::now();
      auto made = [&] {
        int n = 0;
        for (int t = 0; t < threads; ++t) n += counts->count[t];
        return n;
      };
      while (made() == 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
      kill(host, SIGKILL);
      ASSERT_EQ(wait_for(host), 128 + SIGKILL);
      const std::string what = std::to_string(threads) + " threads, round " + std::to_string(round);
      expect_every_returned_call(trace, *counts, threads, what);
      int calls = 0;
      for (int t = 0; t < threads; ++t) calls += counts->count[t];
      EXPECT_GT(calls, 0) << what;
      munmap(counts, sizeof *counts);
    }
  }
}

TEST_F(mapped_trace, a_host_that_crashes_on_its_own_leaves_every_line_before_the_crash) {
  const pid_t host = start_child([&] {
    const ea_function ea = ea_of(load_tracer(trace));
    if (ea == nullptr) return 2;
    for (int i = 0; i < 3000; ++i) ea(channel_of(0, i));
    // A segmentation fault: a store to a page that is never mapped (not
    // through a null pointer, which the undefined-behaviour sanitizer would
    // stop before it faults).
    volatile std::uintptr_t never_mapped = 16;
    *reinterpret_cast<volatile int*>(never_mapped) = 1;
    return 0;
  });
  ASSERT_EQ(wait_for(host), 128 + SIGSEGV);
  const trace_text text = split(read_file(trace));
  const std::vector<std::string> lines = lines_of(text.lines);
  ASSERT_EQ(lines.size(), 2u + 2 * 3000) << "load, ready and every call with its channel note";
  EXPECT_EQ(lines[lines.size() - 2].rfind("call 3000 ea i:1002999 -> i:3008997 ", 0), 0u)
      << lines[lines.size() - 2];
  EXPECT_EQ(text.tail.find_first_not_of('\0'), std::string::npos) << "only NUL padding after";
}

// Several threads at once, unloaded cleanly: every line whole, and the file
// cut to its lines (no padding left).
TEST_F(mapped_trace, lines_of_many_threads_all_there_and_the_padding_cut_at_unload) {
  constexpr int threads = 6, calls = 20000;
  const pid_t host = start_child([&] {
    void* tracer = load_tracer(trace);
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr) return 2;
    std::vector<std::thread> all;
    for (int t = 0; t < threads; ++t) {
      all.emplace_back([ea, t] {
        for (int i = 0; i < calls; ++i) ea(channel_of(t, i));
      });
    }
    for (std::thread& t : all) t.join();
    dlclose(tracer);
    return 0;
  });
  ASSERT_EQ(wait_for(host), 0);
  const std::string whole = read_file(trace);
  EXPECT_EQ(whole.find('\0'), std::string::npos) << "padding left behind";
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.back(), '\n');
  returned_counts done{};
  for (int t = 0; t < threads; ++t) done.count[t] = calls;
  expect_every_returned_call(trace, done, threads, "clean run");
  EXPECT_NE(whole.find("\nunload calls=" + std::to_string(threads * calls) + " "),
            std::string::npos);
}

// A reader following the trace while the host runs sees its lines up to
// the first NUL; a second session appends after the first.
TEST_F(mapped_trace, a_trace_is_readable_while_the_host_runs_and_sessions_append) {
  void* tracer = load_tracer(trace);
  const ea_function ea = ea_of(tracer);
  ASSERT_NE(ea, nullptr);
  ea(2);
  const trace_text running = split(read_file(trace));
  EXPECT_EQ(lines_of(running.lines).size(), 3u);
  EXPECT_NE(running.lines.find("\ncall 1 ea i:2 -> i:6 "), std::string::npos);
  dlclose(tracer);
  const std::string first = read_file(trace);
  tracer = load_tracer(trace);
  ea_of(tracer)(1);
  dlclose(tracer);
  const std::string both = read_file(trace);
  ASSERT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.find('\0'), std::string::npos);
  EXPECT_NE(both.find("\ncall 1 ea i:1 -> i:3 ", first.size() - 1), std::string::npos);
}

// A small file system of its own, filled up: the calls go on untraced from
// the point it fills, one line says so, and the host is never harmed.
class full_file_system : public mapped_trace {
 protected:
  void SetUp() override {
    mount_point = folder.path() / "small";
    fs::create_directory(mount_point);
    if (mount("tracer_test", mount_point.c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted = true;
    trace = (mount_point / "trace.txt").string();
  }
  void TearDown() override {
    if (mounted) umount2(mount_point.c_str(), MNT_DETACH);
  }
  // Leaves about free bytes free.
  void fill_leaving(std::size_t free) {
    std::ofstream filler(mount_point / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (std::size_t written = 0; written + free < 256 * 1024; written += block.size()) {
      filler.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  fs::path mount_point;
  bool mounted = false;
};

TEST_F(full_file_system, loses_the_calls_from_the_point_it_fills_and_says_so) {
  fill_leaving(40 * 1024);
  const pid_t host = start_child([&] {
    void* tracer = load_tracer(trace);
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr) return 2;
    for (int i = 0; i < 5000; ++i) {
      if (ea(i % 3) != 3 * (i % 3)) return 3;
    }
    dlclose(tracer);
    return 0;
  });
  ASSERT_EQ(wait_for(host), 0) << "the host harmed (SIGBUS is 135)";
  const std::string whole = read_file(trace);
  EXPECT_EQ(whole.find('\0'), std::string::npos);
  const std::vector<std::string> lines = lines_of(whole);
  ASSERT_GT(lines.size(), 100u) << "what fitted is there";
  ASSERT_LT(lines.size(), 5000u);
  EXPECT_EQ(lines.back(), "error trace file full: the calls from here on are not traced");
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    const std::size_t channel = (i - 2) % 3;
    const std::string start = "call " + std::to_string(i - 1) + " ea i:" + std::to_string(channel) +
                              " -> i:" + std::to_string(3 * channel) + " ";
    ASSERT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
  }
}

TEST_F(full_file_system, full_from_the_start_the_host_runs_untraced) {
  fill_leaving(0);
  const pid_t host = start_child([&] {
    void* tracer = load_tracer(trace);
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr) return 2;
    for (int i = 0; i < 2000; ++i) {
      if (ea(i % 3) != 3 * (i % 3)) return 3;
    }
    dlclose(tracer);
    return 0;
  });
  ASSERT_EQ(wait_for(host), 0) << "the host harmed (SIGBUS is 135)";
  EXPECT_EQ(read_file(trace).find("call "), std::string::npos);
}

// A trace file that is not a regular file is not written: a FIFO nobody
// reads does not hold up the load, a pipe whose reader has gone does not
// kill the host.
TEST_F(mapped_trace, a_fifo_or_a_pipe_as_trace_is_left_alone) {
  const std::string fifo = (folder.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t fifo_host = start_child([&] {
    void* tracer = load_tracer(fifo);
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr) return 2;
    if (ea(5) != 15) return 3;
    dlclose(tracer);
    return 0;
  });
  EXPECT_EQ(wait_for(fifo_host, std::chrono::seconds(10)), 0) << "-1: it hung";

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t piped_host = start_child([&] {
    dup2(ends[1], 1);
    close(ends[0]);
    close(ends[1]);
    void* tracer = load_tracer("/dev/stdout");
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr) return 2;
    for (int i = 0; i < 999; ++i) {
      if (ea(i) != 3 * i) return 3;
    }
    dlclose(tracer);
    return 0;
  });
  close(ends[1]);
  close(ends[0]);  // the reader is gone, as head is once it has its lines
  EXPECT_EQ(wait_for(piped_host, std::chrono::seconds(10)), 0) << "141 is SIGPIPE, -1 a hang";
}

// A host that forks after loading the tracer: the child's calls are a
// session of its own, in a trace of its own (the trace's name followed by
// ".PID"); the parent's trace holds its calls only.
TEST_F(mapped_trace, a_forked_child_traces_a_session_of_its_own) {
  const pid_t host = start_child([&] {
    void* tracer = load_tracer(trace);
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr) return 2;
    ea(1);
    const pid_t child = fork();
    if (child == 0) {
      if (ea(2) != 6) _exit(3);
      exit(0);  // the destructors run: the child's unload line
    }
    int status = 0;
    waitpid(child, &status, 0);
    ea(0);
    dlclose(tracer);
    std::ofstream(trace + ".child") << child;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
  });
  ASSERT_EQ(wait_for(host), 0);
  const std::string child = read_file(trace + ".child");
  const std::vector<std::string> parent_lines = lines_of(read_file(trace));
  ASSERT_EQ(parent_lines.size(), 5u) << read_file(trace);
  EXPECT_EQ(parent_lines[2].rfind("call 1 ea i:1 -> i:3 ", 0), 0u);
  EXPECT_EQ(parent_lines[3].rfind("call 2 ea i:0 -> i:0 ", 0), 0u);
  EXPECT_EQ(parent_lines[4].rfind("unload calls=2 ", 0), 0u);

  const std::string child_text = read_file(trace + "." + child);
  const std::vector<std::string> child_lines = lines_of(child_text);
  ASSERT_EQ(child_lines.size(), 4u) << child_text;
  EXPECT_EQ(child_lines[0].rfind("load format=1 pid=" + child + " thread=" + child + " ", 0), 0u);
  EXPECT_TRUE(std::regex_match(child_lines[0], well_formed)) << child_lines[0];
  EXPECT_EQ(child_lines[1], "ready nea=3 nead=3 neb=3 nsa=3 nsad=3 nsb=3");
  EXPECT_EQ(child_lines[2].rfind("call 1 ea i:2 -> i:6 thread=" + child + " ", 0), 0u);
  EXPECT_EQ(child_lines[3].rfind("unload calls=1 ", 0), 0u);
}

// A driver loaded into the host's global scope before the tracer (as
// RTLD_GLOBAL hosts do) does not become the tracer's own identity: the
// tracer names its own file and forwards to that very driver.
TEST_F(mapped_trace, a_driver_in_the_global_scope_first_is_not_taken_for_the_tracer) {
  const pid_t host = start_child([&] {
    if (dlopen(fake_path.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) return 2;
    void* tracer = load_tracer(trace);
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr) return 2;
    if (ea(4) != 12) return 3;
    dlclose(tracer);
    return 0;
  });
  EXPECT_EQ(wait_for(host), 0) << read_file(trace);
  const std::string text = read_file(trace);
  EXPECT_EQ(text.rfind("load format=1 pid=", 0), 0u);
  EXPECT_NE(text.find(" tracer=\"" + tracer_path + "\" "), std::string::npos) << text;
  EXPECT_EQ(text.find("\nerror "), std::string::npos) << text;
  EXPECT_NE(text.find("\ncall 1 ea i:4 -> i:12 "), std::string::npos) << text;
}

// A relative driver path with a folder in it is taken from the folder of
// the load, as the trace file's is, whatever folder the first call comes
// from.
TEST_F(mapped_trace, a_relative_driver_is_found_from_the_folder_of_the_load) {
  const pid_t host = start_child([&] {
    if (chdir(TRACER_BIN "/..") != 0) return 2;
    const std::string relative = fs::path(TRACER_BIN).filename().string() + "/" FAKE_DRIVER_FILE;
    void* tracer = load_tracer(trace, relative);
    const ea_function ea = ea_of(tracer);
    if (ea == nullptr || chdir(folder.path().c_str()) != 0) return 2;
    if (ea(4) != 12) return 3;
    dlclose(tracer);
    return 0;
  });
  EXPECT_EQ(wait_for(host), 0) << read_file(trace);
  const std::string text = read_file(trace);
  EXPECT_NE(text.find(" driver=\"" + fs::weakly_canonical(fake_path).string() + "\"\n"),
            std::string::npos)
      << text;
}

// What a killed host leaves replays: the probe's reader takes the NUL
// padding (and the cut copy of an unfinished line) as the trace's end.
// (Run by a test of its own, tracer_killed_host_replays.)
TEST_F(mapped_trace, DISABLED_a_killed_hosts_trace_replays) {
  returned_counts* counts = shared_counts();
  const pid_t host = start_child([&] {
    const ea_function ea = ea_of(load_tracer(trace, TRACER_BIN "/" DRIVER_FILE));
    if (ea == nullptr) return 2;
    for (int i = 0;; ++i) {
      ea(3);
      counts->count[0].store(i + 1);
    }
    return 0;
  });
  while (counts->count[0].load() < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(host, SIGKILL);
  ASSERT_EQ(wait_for(host), 128 + SIGKILL);
  const std::string command = "'" PROBE "' --replay '" + trace +
                              "' '" TRACER_BIN "/" DRIVER_FILE "' > '" + trace + ".out' 2>&1";
  const int status = std::system(command.c_str());
  const std::string out = read_file(trace + ".out");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find(" calls replayed, 0 differ"), std::string::npos) << out;
  munmap(counts, sizeof *counts);
}

}  // namespace
}  // namespace systemepc::tracer
