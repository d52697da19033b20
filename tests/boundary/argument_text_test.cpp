// A call's copy of a host's text argument: every text, the empty one
// included, is read from the copy and never from the host's memory; up to
// 255 bytes it lies in the call's own storage, from 256 bytes on in private
// memory, its terminator always inside what it was given.
#include "boundary/argument_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "memory/memory.h"

namespace {

using systemepc::boundary::argument_text;

class argument_text_test : public ::testing::Test {
 protected:
  void SetUp() override { systemepc::memory::open_private_memory(); }
  void TearDown() override { systemepc::memory::close_private_memory(); }
};

bool lies_in(const void* p, const void* object, std::size_t size) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto start = reinterpret_cast<std::uintptr_t>(object);
  return at >= start && at < start + size;
}

TEST_F(argument_text_test, every_text_is_read_from_a_copy_of_its_own) {
  for (const std::size_t length : {0u, 1u, 2u, 127u, 128u, 254u, 255u, 256u, 257u, 4096u}) {
    const std::string host(length, 'x');
    const argument_text copy(host.c_str());
    ASSERT_NE(copy.text(), nullptr) << length;
    EXPECT_NE(copy.text(), host.c_str()) << "length " << length << " read where the host has it";
    EXPECT_EQ(std::string(copy.text()), host) << length;
    // Where it lies: the call's own storage below 256 bytes (terminator
    // included), private memory from 256 on.
    EXPECT_EQ(lies_in(copy.text(), &copy, sizeof copy), length < 256) << "length " << length;
    if (length < 256) {
      EXPECT_TRUE(lies_in(copy.text() + length, &copy, sizeof copy)) << length;
    }
  }
}

TEST_F(argument_text_test, a_null_text_stays_null) {
  const argument_text copy(nullptr);
  EXPECT_EQ(copy.text(), nullptr);
}

TEST_F(argument_text_test, the_copy_keeps_its_bytes_when_the_host_rewrites_its_own) {
  std::string host = "12.5";
  const argument_text copy(host.c_str());
  host[0] = '9';
  EXPECT_STREQ(copy.text(), "12.5");
}

}  // namespace
