// What the tracer asks of the OS: one implementation per OS
// (tracer/<os>/os.cpp), and a recording fake in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace systemepc::tracer::os {

// A library loaded by path, or null with the OS's reason in why (a
// NUL-terminated text, cut to why_size).
void* open_library(const char* path, char* why, std::size_t why_size) noexcept;
void* find_symbol(void* library, const char* name) noexcept;
void close_library(void* library) noexcept;

// The trace file, opened to append (made when missing): a regular file
// only, never waited for; -1 when it cannot be. When another process writes
// that file, the trace goes to the same name followed by ".PID".
std::intptr_t open_trace(const char* path) noexcept;
// Appends all the bytes at once, lines whole and in the order of the calls
// of append; false when they are lost (the file system is full).
bool append(std::intptr_t file, const char* bytes, std::size_t size) noexcept;
// Closes the trace, the file cut to what was appended.
void close_trace(std::intptr_t file) noexcept;
// In a process forked from the one that opened the trace: lets go of it
// without writing to it (the parent still does).
void abandon_trace(std::intptr_t file) noexcept;

// Up to size bytes of a file, the count read, or -1 when it cannot be read.
long read_file(const char* path, char* out, std::size_t size) noexcept;
// An environment variable into out (NUL-terminated); false when it is not
// set, is empty or does not fit.
bool environment(const char* name, char* out, std::size_t size) noexcept;

// Nanoseconds of a clock that never steps back.
std::uint64_t now_ns() noexcept;
std::uint32_t thread_id() noexcept;
std::uint32_t process_id() noexcept;
// Lets another thread run, while waiting for the tracer's lock.
void yield() noexcept;

// This tracer's own file, as the OS loaded it and made absolute (on Linux,
// a relative name joined to the current folder); false when it cannot be
// told or does not fit. Found from an object of the tracer's own, which no
// loader binds to another library.
bool library_path(char* out, std::size_t size) noexcept;
// Whether the two addresses lie in the same loaded library.
bool same_library(const void* a, const void* b) noexcept;
// A path relative to the current folder made absolute; false when the
// folder cannot be told or it does not fit.
bool absolute_path(const char* path, char* out, std::size_t size) noexcept;

// Whether this thread holds the OS loader's lock (inside a DllMain, on
// Windows): it must not wait for another thread's library load then.
bool holds_loader_lock() noexcept;

// Whether paths are Windows ones (drive letters, '\' and '/' both separators).
bool windows_paths() noexcept;

}  // namespace systemepc::tracer::os
