// The driver's configuration: <stem>.conf beside the library, else (Linux)
// /etc/<stem>.conf, lines "key = value". Read once, on first use (never in
// load()). Library code: no heap, no exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace systemepc::config {

// false: absent or too long.
bool value(std::string_view key, char* out, std::size_t size) noexcept;
// false: absent or not an integer.
bool integer(std::string_view key, std::int64_t& out) noexcept;

}  // namespace systemepc::config
