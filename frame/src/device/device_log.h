// The device log: an opt-in record of a driver's dialogue with its
// instrument, one line a message, written to a file of the user's choice
// (never to standard output or error). On when the environment variable
// <NAME>_DEVICE_LOG names a file (NAME: the driver's name in upper case,
// '-' as '_'), else when the driver's configuration has device_log = <file>
// (a relative path taken from the configuration file's folder). Decided
// once, on the first message. A line:
//   2027-01-05T01:30:00.123456Z > "MEAS? 1\x0a"
//   2027-01-05T01:30:00.131020Z < "+1.2345E+00"
//   2027-01-05T01:30:01.131533Z < "+1.23" timeout
// the UTC time, the direction ('>' sent, '<' received, '=' the line
// opened or closed, '!' a problem or a driver's note), the bytes quoted as
// the tracer quotes texts (printable ASCII as it is, '"' and '\' after a
// '\', any other byte as \xhh; past 1024 bytes "+N" more), then how it went
// when not ok. The transport logs every write and read itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/transport.h"

namespace systemepc::device::log {

// Whether the log is on (deciding it on the first call).
bool on() noexcept;
void sent(const char* bytes, std::size_t size, io result) noexcept;
void received(const char* bytes, std::size_t size, io result) noexcept;
void opened(const char* what, io result) noexcept;
void closed() noexcept;
// A line of the driver's own ("!" and the text quoted).
void note(std::string_view text) noexcept;
// Closes the file (in core::unload()); a later message decides afresh.
void close() noexcept;

// The longest line written, with its '\n'.
inline constexpr std::size_t text_shown = 1024;
inline constexpr std::size_t line_max = 32 + 2 + 2 + 4 * text_shown + 24 + 10;

// One line, for the tests: the time in microseconds since 1970 UTC.
std::size_t format_line(char* out, std::uint64_t unix_us, char direction, const char* bytes,
                        std::size_t size, io result) noexcept;

}  // namespace systemepc::device::log

namespace systemepc::device::os {
// The log's file, opened to append (made when missing); -1 when it cannot be.
std::intptr_t open_log(const char* path) noexcept;
void append_log(std::intptr_t file, const char* bytes, std::size_t size) noexcept;
void close_log(std::intptr_t file) noexcept;
// Microseconds since 1970-01-01 UTC.
std::uint64_t wall_us() noexcept;
// An environment variable into out; false when unset, empty or too long.
bool environment(const char* name, char* out, std::size_t size) noexcept;
void yield() noexcept;
}  // namespace systemepc::device::os
