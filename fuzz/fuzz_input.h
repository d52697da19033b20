// Shared by the fuzz targets: the bytes of one input as the NUL-terminated
// texts a host would pass, each in a block of exactly its size so that
// AddressSanitizer sees any read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "bits.h"

namespace systemepc::fuzz {

using testing::bits_of;
using testing::float_from_bits;

// The float whose bits are the input's first four bytes (size >= 4).
inline float float_at_start(const std::uint8_t* data) {
  std::uint32_t bits;
  std::memcpy(&bits, data, sizeof bits);
  return float_from_bits(bits);
}

// A C string owned by the target; its bytes stop at the first NUL of the
// input, as a host's text would.
class c_text {
 public:
  explicit c_text(std::string_view bytes)
      : size_(bytes.empty() ? 0 : strnlen(bytes.data(), bytes.size())),
        block_(new char[size_ + 1]) {
    if (size_ != 0) std::memcpy(block_.get(), bytes.data(), size_);
    block_[size_] = '\0';
  }
  const char* get() const { return block_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> block_;
};

// Reports a disagreement with the input shown, then aborts so that libFuzzer
// keeps the input as a crash artifact.
[[noreturn]] inline void mismatch(const char* what, std::string_view input, const char* got,
                                  const char* expected) {
  std::fprintf(stderr, "mismatch in %s for input \"", what);
  for (const char c : input) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
      std::fputc(u, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", u);
    }
  }
  std::fprintf(stderr, "\": got %s, expected %s\n", got, expected);
  std::abort();
}

}  // namespace systemepc::fuzz
