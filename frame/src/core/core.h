// What a driver built on this frame provides: the core operations behind the
// exports, and its own set-up at load and release at unload. The frame's
// boundary does everything else a host sees: the 99 exports with their
// conventions, the double and text forms (entry_points/reach.h says which
// operation each reaches, with which roundings), the result strings, the
// argument copies, load and unload. A driver without channels answers as
// core/null_core.h does.
//
// The frame calls these one at a time, on the host's thread, between load
// and unload. They cannot fail: a channel an operation does not define gets
// its fixed answer, below. Texts are single-byte Windows-1252; the frame
// copies a text into its result string before anything else runs, so a view
// of constant or static storage is enough (at most longest_text bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace systemepc::core {

// The longest text an operation may answer: what a host's result string
// holds. A longer text is cut there.
inline constexpr std::size_t longest_text = 127;

// What a channel an operation does not define answers, in every driver:
// ea, ead, eb, and the name operations.
inline constexpr std::int32_t undefined_analog = 777;
inline constexpr double undefined_real = -777.0;
inline constexpr std::int32_t undefined_binary = 0;
inline constexpr std::string_view no_name = "";

// After the frame's private memory and result buffer are ready; before any
// other call. It runs in the loader's own call (DllMain on Windows), so it
// must not block: open devices on first use.
void load() noexcept;
// At unload, before the private memory is released.
void unload() noexcept;

// Inputs: analog as an integer and as a real, binary.
std::int32_t ea(std::int32_t channel) noexcept;
double ead(std::int32_t channel) noexcept;
std::int32_t eb(std::int32_t channel) noexcept;

// Outputs: analog as an integer and as a real, the binary-output set, and
// what each last stored. Each returns the value it was given.
std::int32_t sa(std::int32_t channel, std::int32_t value) noexcept;
double sad(std::int32_t channel, double value) noexcept;
std::int32_t sb(std::int32_t channel, std::int32_t value) noexcept;
std::int32_t rsa(std::int32_t channel) noexcept;
double rsad(std::int32_t channel) noexcept;
std::int32_t rsb(std::int32_t channel) noexcept;

// Channel names: inputs and outputs, integer and real lists, binary.
std::string_view nea(std::int32_t channel) noexcept;
std::string_view nead(std::int32_t channel) noexcept;
std::string_view neb(std::int32_t channel) noexcept;
std::string_view nsa(std::int32_t channel) noexcept;
std::string_view nsad(std::int32_t channel) noexcept;
std::string_view nsb(std::int32_t channel) noexcept;

// Identification: the unprefixed and std titre/detail, and the c family's own.
std::string_view titre() noexcept;
std::string_view ctitre() noexcept;
std::string_view detail() noexcept;
std::string_view cdetail() noexcept;

// A calibration request; text is the frame's copy of the host's text, or
// null. Returns when the calibration is done.
std::string_view calibration(const char* text) noexcept;

// Given by the frame, for a driver that keeps a configuration beside its
// library: the path of this library's own file (lib<name>.so, <name>.dll),
// absolute, as the OS loaded it; "" when the OS does not tell. Known from
// before load() until after unload().
std::string_view library_path() noexcept;

}  // namespace systemepc::core
