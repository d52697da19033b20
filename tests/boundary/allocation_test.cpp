// The driver's heap blocks, watched through this process's own malloc
// (test_heap.h): an ordinary call takes none, a long text's copy is given
// back before its call returns, and a call whose copy can get no memory
// still answers as it does with memory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "argument_choice.h"
#include "driver_under_test.h"
#include "host/driver.h"
#include "test_heap.h"

namespace systemepc::boundary_test {
namespace {

using namespace systemepc::testing;

// A number after enough blanks to make a text of 1 MiB and more; both
// readings of a text skip them.
std::string long_spelling(std::string_view number) {
  return std::string(1u << 20, ' ') + std::string(number);
}

const host::bound_entry_point& entry(const host::driver& library, std::string_view name) {
  const host::bound_entry_point* e = library.find(name);
  EXPECT_TRUE(e != nullptr && e->address != nullptr) << name;
  return *e;
}

std::string text_of(const host::value& r) {
  const char* text = answered_text(r);
  return text != nullptr ? text : "(null)";
}

TEST(argument_copies, ordinary_calls_take_no_heap_block) {
  host::driver library(driver_path());
  ASSERT_TRUE(library.loaded()) << library.error();
  ASSERT_TRUE(library.missing().empty()) << library.missing().front();
  const char* const result_string = answered_text(call_with(entry(library, "ctitre"), {}));
  // A text as long as the longest result string.
  const std::string longest_result = std::string(126, ' ') + "1";
  struct row {
    const char* what;
    argument_choice a;
  };
  const row rows[] = {
      {"short texts", {1, 1, 1.0, 0.5, "1", "0.5"}},
      {"a result string passed back", {0, 0, 0.0, 0.0, result_string, result_string}},
      {"texts of 127 bytes", {2, 0, 2.0, 0.0, longest_result.c_str(), longest_result.c_str()}},
  };
  for (const host::bound_entry_point& e : library.entry_points()) {
    // A calibration request shows the notice: a dialog program, not a call
    // of the driver alone.
    if (e.entry->stem == "calibration") continue;
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(e.entry->name) + ", " + r.what);
      call_with(e, r.a);  // the first call may set up what the OS keeps (the time zone)
      const heap_counts before = heap_counts_now();
      for (int i = 0; i < 3; ++i) call_with(e, r.a);
      const heap_counts after = heap_counts_now();
      EXPECT_EQ(after.taken - before.taken, 0u);
    }
  }
}

struct long_text_row {
  const char* name;
  bool long_first;
  bool long_second;
};

const long_text_row long_text_rows[] = {
    {"cnebstr", true, false},   {"stdneadstr", true, false}, {"csadstr", true, false},
    {"stdsadstr", false, true}, {"csadstr", true, true},     {"csbstr", true, false},
    {"stdsbstr", false, true},  {"cebstr", true, false},
};

std::string row_name(const long_text_row& r) {
  return std::string(r.name) + (r.long_first ? " long" : " short") +
         (r.long_second ? "/long" : "/short");
}

// A row's channel and value texts, short and spelt as the row says.
struct row_texts {
  static constexpr const char* channel = "1";
  static constexpr const char* value = "-3";
  explicit row_texts(const long_text_row& r)
      : long_first(long_spelling(channel)), long_second(long_spelling(value)) {
    spelt.first_text = r.long_first ? long_first.c_str() : channel;
    spelt.second_text = r.long_second ? long_second.c_str() : value;
  }
  std::string long_first, long_second;
  argument_choice short_texts{.first_text = channel, .second_text = value};
  argument_choice spelt;
};

TEST(argument_copies, a_long_texts_copy_is_given_back_before_its_call_returns) {
  for (const long_text_row& r : long_text_rows) {
    SCOPED_TRACE(row_name(r));
    const row_texts texts(r);
    // A freshly loaded library, so that no earlier call has left a block.
    host::driver library(driver_path());
    ASSERT_TRUE(library.loaded()) << library.error();
    const host::bound_entry_point& e = entry(library, r.name);
    const heap_counts before = heap_counts_now();
    const host::value answer = call_with(e, texts.spelt);
    const heap_counts after = heap_counts_now();
    // The copy took a block (the watch sees the driver's), and gave it back.
    EXPECT_GT(after.taken - before.taken, 0u);
    EXPECT_EQ(after.given_back - before.given_back, after.taken - before.taken);
    const std::string answer_text = text_of(answer);
    EXPECT_EQ(answer_text, text_of(call_with(e, texts.short_texts)));
  }
}

TEST(argument_copies, a_call_whose_copy_gets_no_memory_answers_as_with_memory) {
  host::driver library(driver_path());
  ASSERT_TRUE(library.loaded()) << library.error();
  for (const long_text_row& r : long_text_rows) {
    SCOPED_TRACE(row_name(r));
    const row_texts texts(r);
    const host::bound_entry_point& e = entry(library, r.name);
    const std::string expected = text_of(call_with(e, texts.short_texts));
    host::value answer;
    {
      const no_memory refused;
      answer = call_with(e, texts.spelt);
    }
    EXPECT_EQ(text_of(answer), expected);
  }
  // Still whole afterwards.
  EXPECT_STREQ(
      answered_text(call_with(entry(library, "csbstr"), {.first_text = "1", .second_text = "-3"})),
      "-3");
  EXPECT_STREQ(answered_text(
                   call_with(entry(library, "csadstr"), {.first_text = "1", .second_text = "0.5"})),
               "0.5000000000");
}

}  // namespace
}  // namespace systemepc::boundary_test
