// Every entry point called with hostile values (NaN quiet and signalling,
// infinities, 1e300, subnormals, texts such as "NaN" and "1e39"), as real
// hosts pass them: first with the invalid, divide-by-zero and overflow traps
// unmasked, where a trap would end the host; then under each rounding mode,
// where every answer must equal the answer under the default mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "argument_choice.h"
#include "bits.h"
#include "driver_under_test.h"
#include "floating_point.h"
#include "host/driver.h"
#include "printable.h"

namespace systemepc::testing {
namespace {

using entry_points::entry_point;
using entry_points::family;
using entry_points::form;
using arguments = argument_choice;

// On the bits: a comparison would itself trap on a signalling NaN.
bool is_signalling_nan(double d) {
  const std::uint64_t b = bits_of(d);
  return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull) != 0 &&
         (b & 0x0008000000000000ull) == 0;
}

const double quiet_nan = std::numeric_limits<double>::quiet_NaN();
const double signalling_nan = double_from_bits(0x7FF0000000000001ull);

// On 32-bit x86 a double result comes back on the x87 stack, which traps on
// a signalling NaN: returning one that the host stored is the host's concern.
constexpr bool doubles_return_on_x87 =
#if defined(__i386__)
    true;
#else
    false;
#endif

const std::vector<int> hostile_ints = {0, 1, 2, 3, 8, 9, -1, INT32_MIN, INT32_MAX};

const std::vector<double> hostile_doubles = {
    quiet_nan,
    -quiet_nan,
    signalling_nan,
    -signalling_nan,
    HUGE_VAL,
    -HUGE_VAL,
    1e300,
    -1e300,
    DBL_MAX,
    DBL_MIN,
    DBL_MIN / 4,
    5e-324,
    -0.0,
    0.1,
    0.49999999,
    1.49999999,
    2.5,
    -0.5,
    2147483647.0,
    -2147483649.0,
    1e10,
    3.4028235677973366e38,
    3.4028236e38,
    16777217.0,
};

const std::vector<const char*> hostile_texts = {
    nullptr,        "",
    "NaN",          "nan",
    "+Infinity",    "-INFINITY",
    "1e39",         "-1e39",
    "1e-50",        "3.4028236e38",
    "3.4028235e38", "1e400",
    "1e-400",       "0x1p4",
    "0.1",          "1.49999999",
    "2.5",          "0.5",
    "4294967297",   "2147483648",
    "-2147483649",  "$FF",
    "-0",           "1e-45",
    "1e-46",        "0.49999999",
    "16777217",     "99999999999999999999999999999999e-10",
};

// The arguments that vary one position while the other holds a plain value:
// channel 1 for a value, value 1 for a channel.
std::vector<arguments> hostile_arguments(const entry_point& e) {
  std::vector<arguments> all;
  const int arity = entry_points::parameters(e.signature).count;
  const auto kinds = entry_points::parameters(e.signature).kinds;
  const bool returns_value = e.stem == "sa" && e.form != form::text;
  for (int position = 0; position < arity; ++position) {
    const auto base = arguments{1, 1, 1.0, 1.0, "1", "1"};
    switch (kinds[static_cast<std::size_t>(position)]) {
      case entry_points::kind::integer:
        for (const int v : hostile_ints) {
          arguments a = base;
          (position == 0 ? a.first_int : a.second_int) = v;
          all.push_back(a);
        }
        break;
      case entry_points::kind::real:
        for (const double v : hostile_doubles) {
          if (is_signalling_nan(v) && doubles_return_on_x87 && returns_value && position == 1)
            continue;
          arguments a = base;
          (position == 0 ? a.first_double : a.second_double) = v;
          all.push_back(a);
        }
        break;
      case entry_points::kind::text:
        for (const char* v : hostile_texts) {
          arguments a = base;
          (position == 0 ? a.first_text : a.second_text) = v;
          all.push_back(a);
        }
        break;
    }
  }
  if (arity == 0) all.push_back({});
  return all;
}

std::string describe(const entry_point& e, const arguments& a) {
  std::string s(e.name);
  s += '(';
  const auto p = entry_points::parameters(e.signature);
  for (int i = 0; i < p.count; ++i) {
    if (i > 0) s += ", ";
    char buffer[64];
    switch (p.kinds[static_cast<std::size_t>(i)]) {
      case entry_points::kind::integer:
        std::snprintf(buffer, sizeof buffer, "%d", i == 0 ? a.first_int : a.second_int);
        s += buffer;
        break;
      case entry_points::kind::real:
        // The bits: formatting the value could itself trap.
        std::snprintf(
            buffer, sizeof buffer, "double 0x%016llx",
            static_cast<unsigned long long>(bits_of(i == 0 ? a.first_double : a.second_double)));
        s += buffer;
        break;
      case entry_points::kind::text: {
        const char* t = i == 0 ? a.first_text : a.second_text;
        if (t == nullptr) {
          s += "null";
        } else {
          s.append(1, '"').append(show(t)).append(1, '"');
        }
        break;
      }
    }
  }
  return s + ')';
}

// An answer as comparable bytes: the text, or the bits of the number (an
// int widened to a double).
std::string answer_of(const host::value& r) {
  if (const auto* text = std::get_if<const char*>(&r)) {
    std::string quoted = "(null)";
    if (*text != nullptr) quoted.assign(1, '"').append(show(*text)).append(1, '"');
    return quoted;
  }
  const double number =
      std::holds_alternative<int>(r) ? static_cast<double>(std::get<int>(r)) : std::get<double>(r);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%016llx",
                static_cast<unsigned long long>(bits_of(number)));
  return buffer;
}

// One call of the named entry point with its arguments from a choice.
host::value call(const host::driver& driver, std::string_view name, const arguments& a) {
  return call_with(*driver.find(name), a);
}

// The calls of one pass: every entry point but calibration (it waits for a
// user) with its hostile arguments. The clock channels of the analog input
// move between passes, so only the analog input's steady channels (3, and
// those that are undefined) take part where answers are compared.
struct planned_call {
  const entry_point* e;
  arguments a;
};

std::vector<planned_call> plan(bool steady_only) {
  std::vector<planned_call> calls;
  for (const entry_point& e : entry_points::all) {
    if (e.stem == "calibration") continue;
    if (e.stem == "ea" && steady_only) {
      std::vector<arguments> steady;
      switch (e.form) {
        case form::integer:
        case form::real:
          for (const int c : {3, 4, -1, INT32_MIN})
            steady.push_back({c, 1, 0, 0, nullptr, nullptr});
          break;
        case form::double_:
          for (const double c : {3.0, 3.4, quiet_nan, 1e300, -HUGE_VAL, -0.5, 3.4028236e38})
            steady.push_back({0, 0, c, 0, nullptr, nullptr});
          break;
        case form::text:
          for (const char* c : {"3", "3.4", "NaN", "1e39", "-1.5", "3.5", "2147483648"})
            steady.push_back({0, 0, 0, 0, c, nullptr});
          break;
        case form::sole:  // not a form of ea
          break;
      }
      for (const arguments& a : steady) calls.push_back({&e, a});
      continue;
    }
    for (const arguments& a : hostile_arguments(e)) calls.push_back({&e, a});
  }
  return calls;
}

TEST(hostile_values, no_entry_point_traps_with_invalid_divide_and_overflow_unmasked) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  ASSERT_TRUE(driver.missing().empty());
  const std::vector<planned_call> calls = plan(false);
  std::vector<std::string> described;
  for (const planned_call& c : calls) described.push_back(describe(*c.e, c.a));
  if (!unmask_traps()) {
    mask_traps();
    GTEST_SKIP() << "this processor cannot trap on floating-point exceptions";
  }
  report_traps("hostile_values");
  for (std::size_t i = 0; i < calls.size(); ++i) {
    now_calling(described[i].c_str());
    call(driver, calls[i].e->name, calls[i].a);
  }
  // The stored real output read back through the text form: narrowing a
  // double that is out of single-precision range.
  for (const double stored : {1e300, -1e300, DBL_MAX, quiet_nan, DBL_MIN / 4}) {
    for (const char* form_name : {"ceadstr", "stdeadstr"}) {
      arguments store{1, 1, 1.0, stored, nullptr, nullptr};
      now_calling("sad(1, stored) then the text form of channel 3");
      call(driver, "sad", store);
      call(driver, form_name, {0, 0, 0, 0, "3", nullptr});
    }
  }
  mask_traps();
  EXPECT_GT(calls.size(), 1000u);
}

std::vector<std::string> answers_of_a_pass(const std::vector<planned_call>& calls, int mode) {
  std::vector<std::string> answers;
  host::driver driver(driver_path());  // a fresh library: the outputs start at zero
  if (!driver.loaded()) return answers;
  EXPECT_EQ(std::fesetround(mode), 0);
  for (const planned_call& c : calls) answers.push_back(answer_of(call(driver, c.e->name, c.a)));
  std::fesetround(FE_TONEAREST);
  return answers;
}

struct rounding_mode {
  int mode;
  const char* name;
};

class under_rounding_mode : public ::testing::TestWithParam<rounding_mode> {};

TEST_P(under_rounding_mode, every_answer_equals_the_default_modes) {
  const std::vector<planned_call> calls = plan(true);
  const std::vector<std::string> expected = answers_of_a_pass(calls, FE_TONEAREST);
  const std::vector<std::string> got = answers_of_a_pass(calls, GetParam().mode);
  ASSERT_EQ(expected.size(), calls.size());
  ASSERT_EQ(got.size(), calls.size());
  int shown = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (got[i] != expected[i] && shown++ < 20) {
      ADD_FAILURE() << describe(*calls[i].e, calls[i].a) << " answers " << got[i] << " under "
                    << GetParam().name << ", " << expected[i] << " to nearest";
    }
  }
  EXPECT_EQ(shown, 0) << "answers that differ";
}

TEST_P(under_rounding_mode, the_clock_in_years_is_the_nearest_quotient) {
  host::driver driver(driver_path());
  ASSERT_TRUE(driver.loaded()) << driver.error();
  for (const char* name : {"ead", "cead", "eadouble", "stdeadouble"}) {
    SCOPED_TRACE(name);
    const bool double_form = driver.find(name)->entry->form == form::double_;
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, 5) << "the clock ticked during every attempt";
      const double before = std::get<int>(driver.call("ea", {2}));
      std::fesetround(GetParam().mode);
      const double got =
          std::get<double>(double_form ? driver.call(name, {2.0}) : driver.call(name, {2}));
      std::fesetround(FE_TONEAREST);
      const double after = std::get<int>(driver.call("ea", {2}));
      if (before != after) continue;
      const volatile double count = before;
      EXPECT_EQ(got, count / 31557600.0) << (double_form ? "double form" : "real form");
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(modes, under_rounding_mode,
                         ::testing::Values(rounding_mode{FE_TOWARDZERO, "toward_zero"},
                                           rounding_mode{FE_UPWARD, "upward"},
                                           rounding_mode{FE_DOWNWARD, "downward"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace systemepc::testing
