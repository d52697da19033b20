// Tests of the text-number conversions against their documented tables and
// the edge cases around them.

#include "textnum/cp1252.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

#include "bits.h"
#include "printable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace {

namespace tn = systemepc::textnum;

constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float flt_max = std::numeric_limits<float>::max();
// Held as bits because a NaN compares unequal even to itself. The sign bit, the whole exponent and
// the top fraction bit are set; tests that expect it compare bits_of results, so its sign and
// payload count too.
constexpr std::uint32_t negative_quiet_nan = 0xFFC00000u;

using systemepc::testing::bits_of;

// Keeps the low 32 bits, as the text forms do.
std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(v); }

// The array holds the longest text plus its NUL with nothing to spare. The returned count leaves
// out the NUL, so it has to agree with strlen, and the return copies the text into a string before
// the array goes out of scope.
std::string written_real(float value) {
  char out[tn::real_text_max + 1];
  const std::size_t n = tn::write_real(value, out);
  EXPECT_EQ(n, std::strlen(out));
  return out;
}

std::string written_integer(std::int64_t value) {
  char out[tn::integer_text_max + 1];
  const std::size_t n = tn::write_integer(value, out);
  EXPECT_EQ(n, std::strlen(out));
  return out;
}

// ---------------------------------------------------------------- integers

struct integer_case {
  std::string text;
  std::int64_t full;  // the 64-bit result
  std::int32_t used;  // its low 32 bits, the value the text forms use
};

// The order is blanks, one optional sign, one optional marker ($ for base 16, % for base 2), then
// digits. Reading stops at the first character that is no digit in that base, so "%102" gives
// binary 10, which is 2, and "$1G" gives 1. With no digit at all the result is 0, never an error.
TEST(read_integer, known_answers) {
  const integer_case cases[] = {
      {"42", 42, 42},
      {"  -17", -17, -17},
      {"\t+8x", 8, 8},
      {"007", 7, 7},
      {"12 34", 12, 12},
      {"3.7", 3, 3},
      {"-1.9", -1, -1},
      {"$ff", 255, 255},
      {"$FF", 255, 255},
      {"$aBcD", 43981, 43981},
      {"-$10", -16, -16},
      {"$1G", 1, 1},
      {"%101", 5, 5},
      {"-%101", -5, -5},
      {"%102", 2, 2},
      {"", 0, 0},
      {"-", 0, 0},
      {"+", 0, 0},
      {"$", 0, 0},
      {"%", 0, 0},
      {"$G1", 0, 0},
      {"abc", 0, 0},
      {"\n7", 0, 0},
      {"4294967295", 4294967295, -1},
      {"4294967297", 4294967297, 1},
      {"2147483648", 2147483648, int32_min},
      {"-2147483649", -2147483649, int32_max},
      {"$FFFFFFFF", 4294967295, -1},
      {"%" + std::string(32, '1'), 4294967295, -1},
      {"$80000000", 2147483648, int32_min},
      // nothing may stand between sign, marker and digits
      {"- 5", 0, 0},
      {"--5", 0, 0},
      {"+-5", 0, 0},
      {"$-10", 0, 0},
      {"1e3", 1, 1},
      {"0x1F", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + show(c.text) + "\"");
    const std::int64_t v = tn::read_integer(c.text.c_str());
    EXPECT_EQ(v, c.full);
    // Cutting to 32 bits can flip the sign: 2147483648 is 0x80000000 and becomes int32_min, while
    // -2147483649 ends in 0x7FFFFFFF and becomes int32_max.
    EXPECT_EQ(low32(v), c.used);
  }
}

TEST(read_integer, null_reads_zero) { EXPECT_EQ(tn::read_integer(nullptr), 0); }

// Too many digits neither saturate nor fail; the value keeps its low 64 bits, and the sign is
// applied modulo 2^64 as well. So "-18446744073709551615" is -(2^64 - 1), which wraps to 1, and
// 2^63 gives int64_min with or without a minus. The 17-digit "$123456789ABCDEF01" loses its
// leading 1 and keeps 0x23456789ABCDEF01, whose low half 0xABCDEF01 is -1412567295.
TEST(read_integer, wraps_modulo_2_to_64) {
  const integer_case cases[] = {
      {"18446744073709551615", -1, -1},
      {"18446744073709551616", 0, 0},
      {"9223372036854775808", int64_min, 0},
      {"-9223372036854775808", int64_min, 0},
      {"9223372036854775807", int64_max, -1},
      {"-18446744073709551615", 1, 1},
      {"$123456789ABCDEF01", 2541551405711093505, -1412567295},
      {"$" + std::string(40, 'f'), -1, -1},
      {"%" + std::string(65, '1'), -1, -1},
      {"%1" + std::string(64, '0'), 0, 0},
      {"%1" + std::string(63, '0'), int64_min, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + show(c.text) + "\"");
    const std::int64_t v = tn::read_integer(c.text.c_str());
    EXPECT_EQ(v, c.full);
    EXPECT_EQ(low32(v), c.used);
  }
}

TEST(read_integer, skips_only_blanks_and_tabs) {
  EXPECT_EQ(tn::read_integer(" \t \t9"), 9);
  // The literal with \xA0 is split because a hexadecimal escape takes in every hex digit that
  // follows; joined, the 9 would become part of the escape.
  for (const char* text : {"\r9", "\v9", "\f9", "\n 9",
                           "\xA0"
                           "9"}) {
    SCOPED_TRACE(show(text));
    EXPECT_EQ(tn::read_integer(text), 0);
  }
}

// These bytes are negative where char is signed, so a digit test has to cope with them without
// taking them for digits. What was read before such a byte stands: "$A\xC1" keeps the A and gives
// 10.
TEST(read_integer, bytes_above_7f_end_the_number) {
  EXPECT_EQ(tn::read_integer("12\xE9"
                             "3"),
            12);
  EXPECT_EQ(tn::read_integer("$A\xC1"), 10);
  EXPECT_EQ(tn::read_integer("\xB2"), 0);
  EXPECT_EQ(tn::read_integer("-\xFF"
                             "1"),
            0);
}

// No length limit applies, and wrapping goes on through the whole text. A run of F digits leaves
// all 64 bits set, which is -1, and the minus turns it into 1; a run of binary ones is also -1,
// and the final 0 doubles it to -2.
TEST(read_integer, megabyte_of_digits) {
  EXPECT_EQ(tn::read_integer((std::string(1 << 20, '0') + "42").c_str()), 42);
  EXPECT_EQ(tn::read_integer(("-$" + std::string(1 << 20, 'F')).c_str()), 1);
  EXPECT_EQ(tn::read_integer(("%" + std::string(1 << 20, '1') + "0").c_str()), -2);
}

// ------------------------------------------------------------------- reals

struct real_case {
  std::string text;
  float value;
};

// Takes a pointer range so that tables of different lengths can share one check. Each row gets its
// own trace, because a failing comparison of bits alone would not tell which text was read.
void expect_reals(const real_case* begin, const real_case* end) {
  for (const real_case* c = begin; c != end; ++c) {
    SCOPED_TRACE("text \"" + show(c->text) + "\"");
    const float v = tn::read_real(c->text.c_str());
    // Bits, so the sign of a zero counts.
    EXPECT_EQ(bits_of(v), bits_of(c->value)) << "read " << v << ", want " << c->value;
  }
}

// 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and goes to the even
// one. The largest float is about 3.40282347e38 and the limit for rounding down to it about
// 3.40282357e38, so "3.4028235e38" stays finite while "3.4028236e38" becomes infinity.
TEST(read_real, known_answers) {
  const real_case cases[] = {
      {"0.1", 0.100000001490116119384765625f},
      {"  -2.5e1xyz", -25.0f},
      {"16777217", 16777216.0f},
      {"2147483647", 2147483648.0f},
      {"3.4028235e38", 340282346638528859811704183484516925440.0f},
      {"3.4028236e38", inf},
      {"1e39", inf},
      {"-INFINITY", -inf},
      {"12,5", 12.0f},
      {"", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
  };
  expect_reals(std::begin(cases), std::end(cases));
  EXPECT_EQ(bits_of(tn::read_real("nan")), negative_quiet_nan);
  EXPECT_EQ(bits_of(tn::read_real(nullptr)), bits_of(0.0f));
}

// The words match in any letter case but only as the entire text, with no white space around them.
// Infinity needs its sign and NaN must have none, so "Infinity" and "+NaN" both fail to match.
TEST(read_real, only_the_three_whole_words) {
  for (const char* text : {"+Infinity", "+infinity", "+INFINITY", "+iNfInItY"}) {
    EXPECT_EQ(tn::read_real(text), inf) << text;
  }
  for (const char* text : {"-Infinity", "-infinity", "-INFINITY"}) {
    EXPECT_EQ(tn::read_real(text), -inf) << text;
  }
  // Infinities can be compared as floats, but a NaN has to be compared by its bits.
  for (const char* text : {"NaN", "nan", "NAN", "nAn"}) {
    EXPECT_EQ(bits_of(tn::read_real(text)), negative_quiet_nan) << text;
  }
  // Everything else goes through the decimal reading and finds no number.
  for (const char* text :
       {" NaN", "NaN ", "\nNaN", "Infinity", "infinity", "+Inf", "inf", "-inf", "INF", "nan(1)",
        "-nan", "+NaN", "+Infinityx", "+Infinit", "NaN\xA0", "N\xC1N"}) {
    // The bits must be those of +0.0: in "-inf" and "-nan" the minus has no number to belong to,
    // so it leaves no trace in the result.
    EXPECT_EQ(bits_of(tn::read_real(text)), bits_of(0.0f)) << show(text);
  }
}

// An exponent counts only if it has at least one digit; otherwise the reading falls back to what
// stood before the e, so "1e+x" is 1. A point needs a digit on one side only. In "-0x1p4" the
// leading 0 is a complete number, which is why its minus survives as -0.0.
TEST(read_real, decimal_form) {
  const real_case cases[] = {
      {"\n3", 3.0f},
      {" \t\n\v\f\r3", 3.0f},
      {"+5", 5.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-.5", -0.5f},
      {"5.e1", 50.0f},
      {".5e1", 5.0f},
      {"1E2", 100.0f},
      {"1e+2", 100.0f},
      {"2.5E-1", 0.25f},
      {"1e", 1.0f},
      {"1e+", 1.0f},
      {"1e-", 1.0f},
      {"1e+x", 1.0f},
      {"1ee2", 1.0f},
      {"1.5.5", 1.5f},
      {"1d5", 1.0f},
      {"1e2.5", 100.0f},
      {"1.49999999", 1.5f},
      {"1.4e-45", 0x1p-149f},
      {"0.000000000000000000000000000000000000000000001401298464324817", 0x1p-149f},
      // hexadecimal reals are not read: only the leading 0
      {"0x1p4", 0.0f},
      {"0X10", 0.0f},
      {"-0x1p4", -0.0f},
      // bytes above 0x7F are neither white space nor part of a number
      {"\xA0"
       "5",
       0.0f},
      {"5\xB2", 5.0f},
      {"2\xE9"
       "5",
       2.0f},
      {"\x85"
       "1",
       0.0f},
  };
  expect_reals(std::begin(cases), std::end(cases));
}

// Whole numbers of up to seven digits, the usual channel texts, take a
// shorter road; it must end where the number goes on.
TEST(read_real, short_whole_numbers) {
  // Seven digits reach at most 9999999, below 2^24 = 16777216, so each such whole number is exact
  // in a float; with eight digits rounding begins, as "16777217" shows. The rows with a point or
  // an exponent after the digits fail if reading stops too early, such as "1234567e1" giving
  // 1234567. "-0" needs care too, since an integer has no negative zero to carry the sign.
  const real_case cases[] = {
      {"1", 1.0f},
      {"-7", -7.0f},
      {"+7", 7.0f},
      {"9999999", 9999999.0f},
      {"-9999999", -9999999.0f},
      {"0000001", 1.0f},
      {"00000001", 1.0f},
      {"16777217", 16777216.0f},
      {"1234567e1", 12345670.0f},
      {"1234567.5", 1234567.5f},
      {"3.5", 3.5f},
      {"3e2", 300.0f},
      {"3E-1", 0.3f},
      {"3x", 3.0f},
      {"3 4", 3.0f},
      {"-0", -0.0f},
      {"+0", 0.0f},
      {"0x1p4", 0.0f},
      {"-+1", 0.0f},
      {"--1", 0.0f},
  };
  expect_reals(std::begin(cases), std::end(cases));
}

// The sign takes effect only once a digit has been read. "-.0e5" has one and gives -0.0; "-." and
// "-e5" have none and give +0.0.
TEST(read_real, sign_of_zero) {
  const real_case cases[] = {
      // no number at all reads +0.0, whatever sign stands in front
      {"-", 0.0f},
      {"-x", 0.0f},
      {"+", 0.0f},
      {"-.", 0.0f},
      {"-e5", 0.0f},
      {" - 1", 0.0f},
      {"--1", 0.0f},
      {"+-1", 0.0f},
      // a negative zero is read as one
      {"-0", -0.0f},
      {"-0.000", -0.0f},
      {"-.0e5", -0.0f},
      {"+0", 0.0f},
      {"0", 0.0f},
  };
  expect_reals(std::begin(cases), std::end(cases));
}

// Digits and exponent must be weighed together: "0.00001e315" is 1e310, too large for a double,
// and "-100000e-330" is -1e-325, below the smallest one. An exponent too long for any integer type
// still has to act as huge or tiny, yet zero digits win over it, so "0e99999999999999999999999"
// stays 0.
TEST(read_real, overflow_and_underflow_keep_the_sign) {
  const real_case cases[] = {
      // beyond the range of double
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0f},
      {"-1e-400", -0.0f},
      {"0.00001e315", inf},
      {"-100000e-330", -0.0f},
      {"1e99999999999999999999999", inf},
      {"-1e-99999999999999999999999", -0.0f},
      {"0e99999999999999999999999", 0.0f},
      {"-0.000e400", -0.0f},
      // within double, beyond single precision
      {"1e300", inf},
      {"-3.4028236e38", -inf},
      {"1e-50", 0.0f},
      {"-1e-50", -0.0f},
      // long runs of zeros that cancel the exponent
      {"0." + std::string(400, '0') + "1e401", 1.0f},
      {"1" + std::string(400, '0') + "e-400", 1.0f},
  };
  expect_reals(std::begin(cases), std::end(cases));
}

// The two floats around each midpoint are (1, 1 + 2^-23) and
// (1 + 2^-23, 1 + 2^-22). Each text lies a hair off the midpoint; to the
// nearest double it is the midpoint, which then goes to the even float. A
// direct reading to single precision would round the other way.
TEST(read_real, rounds_to_double_first_then_to_float) {
  // The midpoint 1 + 2^-24 is 1.000000059604644775390625, and doubles just above 1 lie 2^-52,
  // about 2.2e-16, apart. "1.0000000596046448" is some 2.5e-17 above it, less than half a step, so
  // it collapses onto the midpoint and then goes to the even 1.0. "1.0000000596046449" is about
  // 1.25e-16 above, more than half a step, so it reaches the next double and rounds up.
  const real_case cases[] = {
      {"1.000000059604644775390625", 1.0f},                          // exact midpoint, even below
      {"1.000000059604644775390625000001", 1.0f},                    // above, still 1
      {"1.0000000596046448", 1.0f},                                  // above by 2e-17
      {"1.000000178813934326171875", 1.0000002384185791015625f},     // even above
      {"1.000000178813934326171874999", 1.0000002384185791015625f},  // below, still up
      {"1.0000000596046449", 1.00000011920928955078125f},            // far enough above
  };
  expect_reals(std::begin(cases), std::end(cases));
}

// Length alone must not decide the result. "1" with n zeros and exponent -n is exactly 1, and the
// zeros padding the exponent in "2e0...01" leave it at 1, giving 20. In the last two rows the
// powers of ten add up to 399 and -400, so they give infinity and -0.0. The nonzero digit behind a
// long run of zeros after the midpoint is still too small to change the double.
TEST(read_real, megabyte_of_digits) {
  const std::size_t n = std::size_t{1} << 20;
  const real_case cases[] = {
      {"1" + std::string(n, '0'), inf},
      {"-1" + std::string(n, '0'), -inf},
      {"0." + std::string(n, '0') + "1", 0.0f},
      {"-0." + std::string(n, '0') + "1", -0.0f},
      {"1." + std::string(n, '0') + "x", 1.0f},
      {"1" + std::string(n, '0') + "e-" + std::to_string(n), 1.0f},
      {"0.1" + std::string(n, '0') + "1", 0.1f},
      {"3." + std::string(n, '3'), 3.33333325386047363281f},
      {"1.000000059604644775390625" + std::string(n, '0') + "1", 1.0f},
      {std::string(n, ' ') + "7", 7.0f},
      {"2e" + std::string(n, '0') + "1", 20.0f},
      // the exponent outweighs a long run of zeros, past the range of double
      {"0." + std::string(n, '0') + "1e" + std::to_string(n + 400), inf},
      {"-1" + std::string(n, '0') + "e-" + std::to_string(n + 400), -0.0f},
  };
  expect_reals(std::begin(cases), std::end(cases));
}

// ------------------------------------------------------- channel rounding

TEST(round_text_channel, ties_to_even) {
  const struct {
    float value;
    std::int32_t channel;
  } cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {3.5f, 4},
      {-0.5f, 0},
      {-1.5f, -2},
      {-2.5f, -2},
      {0.9f, 1},
      {-0.9f, -1},
      {0.0f, 0},
      {-0.0f, 0},
      {1.0f, 1},
      {0.49999997f, 0},
      {0.50000006f, 1},
      {-0.50000006f, -1},
      {1e-30f, 0},
      {-1e-30f, 0},
      {0x1p-149f, 0},
      {8388607.5f, 8388608},
      {8388606.5f, 8388606},
      {-8388607.5f, -8388608},
      // From 2^23 to 2^24 every float is an integer, and above it too.
      {8388608.0f, 8388608},
      {8388609.0f, 8388609},
      {-12582911.0f, -12582911},
      {16777215.0f, 16777215},
      {16777216.0f, 16777216},
      {-16777218.0f, -16777218},
      {2147483520.0f, 2147483520},
      {-2147483648.0f, int32_min},  // in range: the value itself
      {2147483648.0f, int32_min},
      {-2147483904.0f, int32_min},
      {flt_max, int32_min},
      {-flt_max, int32_min},
      {inf, int32_min},
      {-inf, int32_min},
      {std::bit_cast<float>(negative_quiet_nan), int32_min},
      {std::bit_cast<float>(0x7F800001u), int32_min},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tn::round_text_channel(c.value), c.channel) << "value " << c.value;
  }
}

TEST(round_text_channel, composed_with_real_reading) {
  const struct {
    const char* text;
    std::int32_t channel;
  } cases[] = {
      {"1.49999999", 2},           // reads 1.5
      {"2147483583", 2147483520},  // reads the float below 2^31
      {"2147483647", int32_min},   // reads 2^31
      {"3e9", int32_min},
      {"1e10", int32_min},
      {"NaN", int32_min},
      {"+Infinity", int32_min},
      {"-infinity", int32_min},
      {"2.5", 2},
      {"3.5", 4},
      {"-0.5", 0},
      {"0.9", 1},
      {"\n3", 3},
      {"-2147483648", int32_min},
      {"8388609", 8388609},
      {"12582911.5", 12582912},  // narrows to the even float
      {"16777215", 16777215},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tn::round_text_channel(tn::read_real(c.text)), c.channel) << show(c.text);
  }
}

// ------------------------------------------------------------ real writing

TEST(write_real, known_answers) {
  // Finite values get exactly ten decimals. The minus follows the value and not the rounded
  // digits, so -1e-12 is written "-0.0000000000", whereas -0.0f has no minus. A NaN loses its sign
  // and payload: every pattern gives the same "NaN".
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.0f, "1.0000000000"},
      {0.0f, "0.0000000000"},
      {-0.0f, "0.0000000000"},
      {-777.0f, "-777.0000000000"},
      {static_cast<float>(0.1), "0.1000000015"},
      {static_cast<float>(2.0 / 3.0), "0.6666666865"},
      {123456789.0f, "123456792.0000000000"},
      {static_cast<float>(-1e-12), "-0.0000000000"},
      {inf, "+Infinity"},
      {-inf, "-Infinity"},
      {std::bit_cast<float>(negative_quiet_nan), "NaN"},
      // further cases
      {std::bit_cast<float>(0x7FC00000u), "NaN"},
      {std::bit_cast<float>(0x7F800001u), "NaN"},
      {std::bit_cast<float>(0xFFFFFFFFu), "NaN"},
      {0.5f, "0.5000000000"},
      {-1.0f, "-1.0000000000"},
      {0x1p-149f, "0.0000000000"},
      {-0x1p-149f, "-0.0000000000"},
      {16777216.0f, "16777216.0000000000"},
      {1e10f, "10000000000.0000000000"},
      // an exact tie at the eleventh decimal goes to the even digit
      {0x1p-11f, "0.0004882812"},  // 0.00048828125
      {0x3p-11f, "0.0014648438"},  // 0.00146484375
      {0x1p-12f, "0.0002441406"},  // 0.000244140625, not a tie
      {flt_max, "340282346638528859811704183484516925440.0000000000"},
  };
  for (const auto& c : cases) {
    // The message shows the bits because different values can share one text, as the NaN rows do.
    EXPECT_EQ(written_real(c.value), c.text) << "bits " << std::hex << bits_of(c.value);
  }
}

// Values below 2^63 are written from their bits, larger ones by the general
// writer: both sides of that line, and the carry of a rounding into the
// integer part.
TEST(write_real, either_side_of_the_exact_writer) {
  // The floats next to 2^63 are 2^63 - 2^39 below and 2^63 + 2^40 above, so the first and fourth
  // rows are its direct neighbours. Their digits are the exact values, with no zeros filled in
  // after the digits a float can tell apart.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0x1.fffffep62f, "9223371487098961920.0000000000"},  // the largest float below 2^63
      {0x1p63f, "9223372036854775808.0000000000"},
      {-0x1p63f, "-9223372036854775808.0000000000"},
      {0x1.000002p63f, "9223373136366403584.0000000000"},
      {0x1.fffffep-1f, "0.9999999404"},
      {0x1.fffffep-34f, "0.0000000001"},  // 1.16e-10 rounds up to the last decimal
      {0x1p-35f, "0.0000000000"},         // 2.9e-11 rounds down to none
      {-0x1p-35f, "-0.0000000000"},
      {7.99999952316f, "7.9999995232"},
      {0x1.7ffffep1f, "2.9999997616"},
      {0x1.000002p0f, "1.0000001192"},
      {0x1.8p-1f, "0.7500000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_real(c.value), c.text) << "bits " << std::hex << bits_of(c.value);
  }
}

// The longest texts fill exactly the room the header states and write
// nothing past their terminating NUL.
TEST(write_real, longest_text_fits_the_bound) {
  for (float value : {-flt_max, flt_max, -0x1.fffffep126f}) {
    char out[tn::real_text_max + 8];
    // The filler makes a stray write visible: the array is longer than the bound allows, and the
    // bytes after the last permitted NUL must still be '#'.
    std::memset(out, '#', sizeof out);
    const std::size_t n = tn::write_real(value, out);
    // Asserted rather than expected, as the next line uses n as an index into out.
    ASSERT_LE(n, tn::real_text_max);
    EXPECT_EQ(out[n], '\0');
    for (std::size_t i = tn::real_text_max + 1; i < sizeof out; ++i) {
      EXPECT_EQ(out[i], '#') << "byte " << i << " written";
    }
  }
  // An array of exactly the stated size, and a text that uses all of it: a minus, 39 digits, a
  // point and ten decimals make 51 characters, so the bound can be neither lower nor higher.
  char out[tn::real_text_max + 1];
  EXPECT_EQ(tn::write_real(-flt_max, out), tn::real_text_max);
  EXPECT_STREQ(out, "-340282346638528859811704183484516925440.0000000000");
}

// --------------------------------------------------------- integer writing

TEST(write_integer, whole_range) {
  // int64_min is the row to watch: its magnitude 2^63 does not fit in a signed 64-bit integer, so
  // its digits cannot come from simply negating the value.
  const struct {
    std::int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-1, "-1"},
      {255, "255"},
      {int32_min, "-2147483648"},
      {int32_max, "2147483647"},
      {int64_max, "9223372036854775807"},
      {int64_min, "-9223372036854775808"},
      {1000000, "1000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_integer(c.value), c.text);
  }
}

TEST(write_integer, longest_text_fits_the_bound) {
  char out[tn::integer_text_max + 8];
  std::memset(out, '#', sizeof out);
  // A minus and 19 digits make 20 characters, which has to equal the bound exactly.
  EXPECT_EQ(tn::write_integer(int64_min, out), tn::integer_text_max);
  EXPECT_STREQ(out, "-9223372036854775808");
  for (std::size_t i = tn::integer_text_max + 1; i < sizeof out; ++i) {
    EXPECT_EQ(out[i], '#') << "byte " << i << " written";
  }
}

// Written reals read back to the same float whenever ten decimals carry all
// of it, and integers always do.
TEST(text_round_trip, written_texts_read_back) {
  // These values need ten decimals at most: 0x1p-10f is 0.0009765625. 0x1p-11f would need eleven;
  // it is written 0.0004882812 and would read back as a smaller float. The infinities return only
  // because write_real puts the sign that read_real insists on.
  for (float value :
       {1.0f, -777.0f, 123456792.0f, 0.5f, -0.25f, 0x1p-10f, 3.75f, flt_max, -flt_max, inf, -inf}) {
    EXPECT_EQ(bits_of(tn::read_real(written_real(value).c_str())), bits_of(value)) << value;
  }
  // The exception: -0.0f is written without its minus, so it comes back as +0.0.
  EXPECT_EQ(bits_of(tn::read_real(written_real(-0.0f).c_str())), bits_of(0.0f));
  // The braces give 0 and -42 the type of the other two, since the element type of a braced list
  // in a range for is deduced and must be the same throughout.
  for (std::int64_t value : {int64_min, int64_max, std::int64_t{0}, std::int64_t{-42}}) {
    EXPECT_EQ(tn::read_integer(written_integer(value).c_str()), value);
  }
}

// ---------------------------------------------------------- UTF-8 texts

std::string utf8_of(std::string_view cp1252, tn::undefined_byte undefined) {
  // Sized for the worst case of utf8_max_per_byte per input byte, plus one so that the string is
  // not empty for an empty input.
  std::string out(cp1252.size() * tn::utf8_max_per_byte + 1, '*');
  char* const end = tn::write_utf8(cp1252, out.data(), undefined);
  EXPECT_LE(end, out.data() + cp1252.size() * tn::utf8_max_per_byte) << "wrote past its room";
  // The length comes from the returned end pointer, so the '*' filler behind it is left out and no
  // terminator is relied on.
  return std::string(out.data(), end);
}

// Bytes up to 0x7F stay as they are, and 0xA0 to 0xFF equal their code points and take two bytes:
// 0xE8 becomes C3 A8. Between 0x80 and 0x9F the code points differ from the bytes and may need
// three, as 0x80 does with E2 82 AC. The choice of undefined_byte affects just 81, 8D, 8F, 90 and
// 9D, so the two expected columns differ in that row alone.
TEST(write_utf8, each_kind_of_byte) {
  struct utf8_case {
    // A view with its own length, because one row has a NUL inside; built from a plain literal, it
    // would end there and the bytes after the NUL would never reach write_utf8.
    std::string_view cp1252;
    std::string_view latin1;       // the five undefined bytes as their Latin-1 code points
    std::string_view replacement;  // the five as U+FFFD
  };
  const utf8_case cases[] = {
      {"Syst\xE8me PC", "Syst\xC3\xA8me PC", "Syst\xC3\xA8me PC"},
      {"\xE9\xFF\xA0", "\xC3\xA9\xC3\xBF\xC2\xA0", "\xC3\xA9\xC3\xBF\xC2\xA0"},
      {"\x80\x99\x9F", "\xE2\x82\xAC\xE2\x84\xA2\xC5\xB8", "\xE2\x82\xAC\xE2\x84\xA2\xC5\xB8"},
      {"\x8C\x9C\x83", "\xC5\x92\xC5\x93\xC6\x92", "\xC5\x92\xC5\x93\xC6\x92"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\x01\x7F", "\x01\x7F", "\x01\x7F"},
      {"", "", ""},
      {std::string_view("ab\0cd", 5), "ab", "ab"},  // a NUL ends the text
  };
  for (const utf8_case& c : cases) {
    SCOPED_TRACE(show(std::string(c.cp1252)));
    // Both sides go through show so that a mismatch is reported in the same form as the trace.
    EXPECT_EQ(show(utf8_of(c.cp1252, tn::undefined_byte::latin1)), show(std::string(c.latin1)));
    EXPECT_EQ(show(utf8_of(c.cp1252, tn::undefined_byte::replacement)),
              show(std::string(c.replacement)));
  }
}

}  // namespace
