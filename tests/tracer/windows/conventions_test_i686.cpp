// On 32-bit x86 Windows: a driver whose stdcall entry points are cdecl is
// noted at each call and cannot unbalance the host; a host that calls with
// the wrong convention is noted once its stack has drifted by the
// arguments at three calls in a row from the same place.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "traced_library.h"

extern "C" void __cdecl tracer_test_three_calls_popping(void* function, int argument);
extern "C" void __cdecl tracer_test_three_calls_leaving(void* function, int argument);

namespace systemepc::tracer_test {
namespace {

TEST(tracer_conventions, notes_a_driver_whose_family_leaves_the_stack_unbalanced) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  {
    traced tracer(bin(TRACER_FILE), bin(FAKE_CDECL_DRIVER_FILE).c_str(), trace);
    ASSERT_TRUE(tracer.loaded());
    auto ea = reinterpret_cast<int(__stdcall*)(int)>(tracer.entry("ea"));
    auto stdsad = reinterpret_cast<double(__stdcall*)(int, double)>(tracer.entry("stdsad"));
    auto cea = reinterpret_cast<int(__cdecl*)(int)>(tracer.entry("cea"));
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(ea(1), 3);  // a stack off by 4000 bytes would show
    EXPECT_EQ(stdsad(1, 0.5), std::bit_cast<double>(std::uint64_t{0x4000000000000001}));
    EXPECT_EQ(cea(1), 3);
  }
  const std::string text = read_file(trace);
  const std::vector<std::string> notes = lines_starting(text, "note ");
  ASSERT_EQ(notes.size(), 1001u) << text;
  EXPECT_EQ(notes[0],
            "note 1 driver ea removed 0 of its 4 argument bytes from the stack, where "
            "this family (stdcall) removes them all: the tracer put the stack back");
  EXPECT_EQ(notes[1000].rfind("note 1001 driver stdsad removed 0 of its 12 argument bytes", 0), 0u);
}

TEST(tracer_conventions, notes_a_host_that_calls_a_family_with_the_other_convention) {
  const testing::temporary_folder folder("systemepc_tracer_test");
  const std::string trace = file_in(folder, "trace.log");
  {
    traced tracer(bin(TRACER_FILE), bin(DRIVER_FILE).c_str(), trace);
    ASSERT_TRUE(tracer.loaded());
    // Channel 1, which the reference driver names: no channel note.
    tracer_test_three_calls_popping(tracer.entry("ea"), 1);
    tracer_test_three_calls_leaving(tracer.entry("cea"), 1);
    // Right conventions, from one place: nothing to note.
    auto stdea = reinterpret_cast<int(__stdcall*)(int)>(tracer.entry("stdea"));
    for (int i = 0; i < 5; ++i) stdea(1);
  }
  const std::string text = read_file(trace);
  const std::vector<std::string> notes = lines_starting(text, "note ");
  ASSERT_EQ(notes.size(), 2u) << text;
  EXPECT_EQ(notes[0].rfind("note 3 stack the host's stack moved by 4 bytes between each of the "
                           "last three calls of ea from return address 0x",
                           0),
            0u)
      << notes[0];
  EXPECT_NE(notes[0].find("the host removes its arguments again, as for cdecl"), std::string::npos);
  EXPECT_EQ(notes[1].rfind("note 6 stack the host's stack moved by -4 bytes", 0), 0u) << notes[1];
  EXPECT_NE(notes[1].find("as for stdcall, where the c family is cdecl"), std::string::npos);
}

}  // namespace
}  // namespace systemepc::tracer_test
