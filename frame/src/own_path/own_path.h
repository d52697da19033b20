// A loaded library's own file, for the libraries of the frame (a driver's
// boundary, a tracer): found from the address of an object of the library
// itself (one of internal linkage, which no loader can bind elsewhere, as it
// may bind an exported name to another library in the host's global scope)
// and made absolute at once, a relative name being relative to the folder of
// that moment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace systemepc::own_path {

// The path of the library (or program) that holds this function: the name
// the OS loaded it by, made absolute. Its length, or 0 (out "") when it
// cannot be told or does not fit in size bytes with its NUL.
std::size_t find(char* out, std::size_t size) noexcept;

// name made absolute against the current folder when it is relative (a
// leading "./" and any "/./" dropped); its length, or 0 (out "") when the
// folder cannot be told or the result does not fit.
std::size_t absolute(const char* name, char* out, std::size_t size) noexcept;

// The loaded library or program that holds address, as a number that tells
// one from another; 0 when none holds it.
std::uintptr_t object_of(const void* address) noexcept;

// The OS-free part, for the tests too: folder (the current one, with or
// without its final separator) joined to name, as absolute() does; name
// alone when folder is null (name then is absolute). 0 (out "") when it
// does not fit; nothing is written past size bytes.
std::size_t join(const char* folder, const char* name, char* out, std::size_t size) noexcept;

}  // namespace systemepc::own_path
