// Integer-to-text writing against the C library's "%lld"; every text fits
// the documented bound.
#include <cinttypes>

#include "fuzz_input.h"
#include "textnum/textnum.h"

namespace textnum = systemepc::textnum;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first eight bytes become the value, in host byte order; later bytes are ignored, and
  // shorter input would make the copy read past its end.
  if (size < 8) return 0;
  std::int64_t value;
  std::memcpy(&value, data, 8);

  // Room for the longest documented text and its NUL only, so a memory checker can catch a longer
  // one.
  const auto out = std::make_unique<char[]>(textnum::integer_text_max + 1);
  const std::size_t length = textnum::write_integer(value, out.get());
  char expected[32];
  std::snprintf(expected, sizeof expected, "%" PRId64, value);
  if (std::strcmp(out.get(), expected) != 0 || length != std::strlen(expected)) {
    systemepc::fuzz::mismatch("write_integer", expected, out.get(), expected);
  }
  return 0;
}
