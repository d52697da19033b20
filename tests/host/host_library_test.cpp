// The host library (frame/host) that the probe, the tests, the benchmarks
// and the fuzzers load and call a driver with, here the frame's reference
// driver (tests/reference_driver): what it answers when a
// file does not load, when a name is missing or an argument does not fit
// the signature, how it copies a result and how it calls through the
// measured call.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver_under_test.h"
#include "host/driver.h"
#include "host/library.h"
#include "host/value.h"
#include "measured_call/measured_call.h"
#include "reference_texts.h"

namespace systemepc::testing {
namespace {

TEST(host_library, a_file_that_does_not_load_says_why_and_holds_nothing) {
  host::library library("no_such_driver_here.so");
  EXPECT_FALSE(library.loaded());
  EXPECT_FALSE(library.error().empty());
  EXPECT_EQ(library.symbol("ea"), nullptr);
  EXPECT_TRUE(library.unload());  // nothing was loaded

  host::driver driver("no_such_driver_here.so");
  EXPECT_FALSE(driver.loaded());
  EXPECT_FALSE(driver.error().empty());
  EXPECT_EQ(driver.resolved_count(), 0);
  // With nothing loaded the two counts still add up: 0 names resolved and the whole list missing.
  EXPECT_EQ(driver.missing().size(), entry_points::count);
}

// The bindings are addresses inside the library, so they must go when it is unloaded; a kept one
// would point at code that may no longer be mapped.
TEST(host_library, unload_lets_the_library_go_and_forgets_the_bindings) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  ASSERT_EQ(driver.resolved_count(), static_cast<int>(entry_points::count));
  EXPECT_TRUE(driver.unload());
  EXPECT_FALSE(driver.loaded());
  EXPECT_EQ(driver.resolved_count(), 0);
  EXPECT_EQ(driver.address("ea"), nullptr);
  // Open again after an unload: bound afresh.
  ASSERT_TRUE(driver.open(driver_path())) << driver.error();
  // Channel 4 is undefined and answers 777 whatever was stored before, so this one call shows that
  // the new binding reaches the library.
  EXPECT_EQ(std::get<int>(driver.call("ea", {4})), 777);
}

TEST(host_library, binds_listed_names_only_and_by_their_bare_name) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  EXPECT_TRUE(driver.missing().empty());
  for (const host::bound_entry_point& b : driver.entry_points()) {
    // The name is copied into a std::string because lookup takes a null-terminated text.
    EXPECT_EQ(b.address, driver.lookup(std::string(b.entry->name).c_str())) << b.entry->name;
    // The pointers are compared, not the contents: find has to give the driver's own record, not a
    // copy.
    EXPECT_EQ(driver.find(b.entry->name), &b);
  }
  EXPECT_EQ(driver.find("sb"), nullptr);  // not listed
  EXPECT_EQ(driver.address("sb"), nullptr);
  // An unlisted name is refused by exception, so the call never goes through a null address.
  EXPECT_THROW(driver.call("sb", {1, 1}), std::invalid_argument);
}

TEST(host_library, a_driver_without_a_name_leaves_that_name_unbound) {
  host::driver driver(SYSTEMEPC_MISSING_EXPORT_DRIVER);
  ASSERT_TRUE(driver.loaded()) << driver.error();
  EXPECT_EQ(driver.missing(), std::vector<std::string>{"neb"});
  EXPECT_FALSE(driver.has("neb"));
  EXPECT_TRUE(driver.has("cneb"));
  EXPECT_THROW(driver.call("neb", {0}), std::invalid_argument);
  EXPECT_EQ(std::string(std::get<const char*>(driver.call("cneb", {0}))), reference::neb_names[0]);
}

// Both the number and the type of the arguments must match, with no conversion either way: ea
// refuses 1.0 for its int, and eadouble refuses 1 for its double. In csb the first argument fits
// and the second alone is enough to refuse the call.
TEST(host_library, arguments_must_fit_the_signature) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  struct bad_call {
    const char* name;
    std::vector<host::value> arguments;
  };
  const bad_call bad_calls[] = {
      {"ea", {}},      {"ea", {1, 2}},      {"ea", {1.0}},     {"ea", {"1"}},
      {"sad", {1, 2}}, {"sad", {1.0, 2.0}}, {"titre", {0}},    {"csadstr", {"1"}},
      {"cebstr", {0}}, {"eadouble", {1}},   {"csb", {1, 2.0}}, {"stdcalibration", {}},
  };
  for (const bad_call& c : bad_calls) {
    // The plain and the measured call must refuse the same lists, or a bad one could reach the
    // library through the other path.
    EXPECT_THROW(driver.call(c.name, c.arguments), std::invalid_argument) << c.name;
    EXPECT_THROW(driver.call_measured(c.name, c.arguments), std::invalid_argument) << c.name;
  }
}

TEST(host_library, each_kind_of_result_comes_back_typed) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  for (const bool measured : {false, true}) {
    SCOPED_TRACE(measured ? "measured call" : "plain call");
    auto call = [&](const char* name, std::initializer_list<host::value> arguments) {
      return measured ? driver.call_measured(name, arguments).result : driver.call(name, arguments);
    };
    EXPECT_EQ(std::get<int>(call("csa", {1, -5})), -5);
    EXPECT_EQ(std::get<double>(call("stdsad", {1, 0.25})), 0.25);
    EXPECT_EQ(std::get<double>(call("ceadouble", {1.0})), 0.25);
    EXPECT_EQ(std::string(std::get<const char*>(call("stdsadstr", {"1", "0.5"}))), "0.5000000000");
    EXPECT_EQ(std::string(std::get<const char*>(call("titre", {}))), reference::title);
  }
}

TEST(host_library, a_measured_call_says_how_the_stack_was_left) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  // Where conventions differ the c family leaves its argument bytes to the
  // caller; elsewhere there is nothing to measure.
  const bool measuring = host::measured_calls_available();
  struct measured_case {
    const char* name;
    std::vector<host::value> arguments;
    int cdecl_delta;
  };
  // The deltas are the argument bytes on 32-bit Windows, 4 for an int or a pointer and 8 for a
  // double: csad takes 4 + 8 = 12, csbstr 4 + 4 = 8, ctitre none. The other families pop their own
  // arguments and leave 0. Channel 9 reads no clock and stores nothing, so each call can be
  // repeated with the same answer.
  const measured_case cases[] = {
      {"cea", {9}, -4},          {"stdea", {9}, 0},          {"csad", {9, 9.0}, -12},
      {"sad", {9, 9.0}, 0},      {"csbstr", {"9", "9"}, -8}, {"ctitre", {}, 0},
      {"cnsadouble", {9.0}, -8}, {"nsadouble", {9.0}, 0},
  };
  for (const measured_case& c : cases) {
    const host::measured_result r = driver.call_measured(c.name, c.arguments);
    EXPECT_EQ(r.stack_delta, measuring ? c.cdecl_delta : 0) << c.name;
    // Measuring must not alter the answer. Results are compared as copies so that texts compare by
    // content, not by pointer.
    EXPECT_EQ(host::copy_result(r.result), host::copy_result(driver.call(c.name, c.arguments)))
        << c.name;
  }
}

TEST(host_library, a_copied_result_keeps_its_bytes_and_tells_null_from_empty) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  const host::copied_result first = host::copy_result(driver.call("nea", {0}));
  const host::copied_result empty = host::copy_result(driver.call("nea", {99}));
  driver.call("nsb", {1});  // the next text result overwrites the library's buffer
  ASSERT_TRUE(first.text.has_value());
  EXPECT_EQ(*first.text, reference::nea_names[0]);
  EXPECT_EQ(std::get<const char*>(first.raw), nullptr);  // no pointer kept past the call
  ASSERT_TRUE(empty.text.has_value());
  EXPECT_EQ(*empty.text, "");
  const host::copied_result null_text = host::copy_result(static_cast<const char*>(nullptr));
  EXPECT_FALSE(null_text.text.has_value());
  EXPECT_FALSE(null_text == empty);
  EXPECT_FALSE(first == empty);
}

TEST(host_library, copied_numbers_compare_bit_for_bit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using host::copy_result;
  // NaN is the exception to comparing bits: the two differ in sign, and the == of doubles would
  // call even identical NaNs unequal.
  EXPECT_EQ(copy_result(nan), copy_result(-nan));  // every NaN alike
  // The == of doubles takes the two zeros as equal; here the sign bit tells them apart.
  EXPECT_FALSE(copy_result(0.0) == copy_result(-0.0));
  EXPECT_FALSE(copy_result(nan) == copy_result(0.0));
  EXPECT_EQ(copy_result(0.1), copy_result(0.1));
  EXPECT_FALSE(copy_result(1) == copy_result(1.0));  // an int is not a double
  EXPECT_FALSE(copy_result(1) == copy_result(2));
}

// The host's value and library code's (trace::value) convert into each
// other with the kind, every bit of a double and a text's pointer kept.
TEST(host_library, a_value_converts_to_library_codes_and_back_unchanged) {
  using k = entry_points::kind;
  const char* const text = "r\xE9sultat";
  const struct {
    host::value value;
    k kind;
  } cases[] = {
      {0, k::integer},
      {std::numeric_limits<int>::min(), k::integer},
      {-0.0, k::real},
      {std::bit_cast<double>(std::uint64_t{0xFFF8000000000001u}), k::real},  // a NaN's payload
      {text, k::text},
      {static_cast<const char*>(nullptr), k::text},
  };
  for (const auto& c : cases) {
    const trace::value library = host::to_trace(c.value);
    EXPECT_EQ(library.kind, c.kind) << c.value.index();
    const host::value back = host::from_trace(library);
    ASSERT_EQ(back.index(), c.value.index());
    if (const auto* i = std::get_if<int>(&c.value)) {
      EXPECT_EQ(library.integer, *i);
      EXPECT_EQ(std::get<int>(back), *i);
    } else if (const auto* d = std::get_if<double>(&c.value)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(library.real), std::bit_cast<std::uint64_t>(*d));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(back)),
                std::bit_cast<std::uint64_t>(*d));
    } else {
      EXPECT_EQ(library.text, std::get<const char*>(c.value));  // the pointer, not a copy
      EXPECT_EQ(std::get<const char*>(back), std::get<const char*>(c.value));
    }
  }
}

}  // namespace
}  // namespace systemepc::testing
