// The trace file written through a mapping of it: no system call per line.
// Writers take turns (a ticket: an atomic count that orders them), each
// copies its lines into the mapped window at the end of what is written and
// passes the turn on, so that the file always holds whole lines in the
// order of the turns, and past them the line being copied at most. The
// page cache holds what is copied: a process killed at any instruction
// leaves every line whose copy finished.
//
// The file grows by windows: its blocks are allocated (fallocate, or
// SetEndOfFile) before a window is mapped, so that a write into the mapping
// never needs room the file system lacks (no SIGBUS on a full disk). What
// is allocated and not yet written reads as NUL bytes; a clean close cuts
// the file to its lines. When the file system is full, one line says so
// (room for it is kept at the end of every window) and nothing more is
// written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace systemepc::tracer {

// What the writer asks of the OS, per OS (tracer/<os>/os.cpp).
namespace os::file {

// A regular file opened to read and write without blocking (made when
// missing), or -1: it cannot be opened or is not a regular file (a pipe, a
// terminal, a device). in_use tells that another process holds it for its
// own trace. size is its length.
std::intptr_t open(const char* path, std::uint64_t& size, bool& in_use) noexcept;
// Makes the file size bytes long with its blocks allocated; false when the
// file system refuses.
bool grow(std::intptr_t file, std::uint64_t from, std::uint64_t size) noexcept;
// size bytes of the file from offset (a multiple of alignment()) mapped to
// write, all of them within the file; null when it cannot be.
char* map(std::intptr_t file, std::uint64_t offset, std::size_t size) noexcept;
void unmap(char* view, std::size_t size) noexcept;
// Cuts the file to size bytes (past the lines) and closes it.
void close(std::intptr_t file, std::uint64_t size) noexcept;
// Closes the descriptor only: the file belongs to another process now.
void forget(std::intptr_t file) noexcept;
std::size_t alignment() noexcept;

}  // namespace os::file

class mapped_trace {
 public:
  static constexpr std::uint64_t window = std::uint64_t{1} << 20;
  // Kept free at the end of the allocated part, for the line that says the
  // file system is full.
  static constexpr std::size_t kept = 128;

  // Opens path to append (what it holds stays); false when it cannot be.
  bool open(const char* path, bool& in_use) noexcept;
  // Appends bytes (whole lines) in one turn; false when they were lost (the
  // file system is full, or no trace is open).
  bool append(const char* bytes, std::size_t size) noexcept;
  // Cuts the padding and closes the file. No append may run.
  void close() noexcept;
  // In a process forked from the one that opened the trace: lets go of the
  // parent's mapping and descriptor without writing, and of a turn that a
  // thread of the parent may have held.
  void abandon() noexcept;

 private:
  bool make_room(std::size_t size) noexcept;

  std::atomic<std::uint32_t> next_ticket_{0};
  std::atomic<std::uint32_t> serving_{0};
  // Read and written by the writer whose turn it is.
  std::intptr_t file_ = -1;
  char* view_ = nullptr;
  std::uint64_t view_at_ = 0;    // the file offset of view_[0]
  std::size_t view_size_ = 0;    // view_ covers the file up to allocated_
  std::uint64_t end_ = 0;        // where the next line goes
  std::uint64_t allocated_ = 0;  // the file's length, its blocks allocated
  bool full_ = false;
};

}  // namespace systemepc::tracer
