// The text numbers of device dialogues against the C++ library's own
// conversions (std::from_chars, std::to_chars, which are locale-free and
// exact): the same bits read, the same texts written, on many generated
// doubles and texts, in every rounding mode.
#include "textnum/doubles.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bits.h"

namespace {

namespace tn = systemepc::textnum;
using systemepc::testing::bits_of;
using systemepc::testing::double_from_bits;

// Seeded generators and small tables feed the writers and the reader, and the generated runs are
// repeated under each of these modes, so a conversion that leans on the thread's rounding mode
// shows up as a mismatch. The reference answers are taken in rounding to nearest, either before
// the modes are switched or with a brief switch back. Values read are compared by their bits where
// the sign of zero matters. The generated runs count every mismatch but print at most ten for each
// mode.
const int rounding_modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// Runs body in every rounding mode, restoring the host's afterwards.
template <class F>
void in_every_rounding_mode(F body) {
  const int before = std::fegetround();
  for (const int mode : rounding_modes) {
    std::fesetround(mode);
    // The body receives the mode so that it can name it in a failure and go back to it after a
    // short switch to nearest.
    body(mode);
  }
  std::fesetround(before);
}

std::string shortest(double value) {
  char out[32];
  const std::size_t n = tn::write_double_shortest(value, out);
  // Built from the returned length, so a wrong count changes the text and no terminator is relied
  // on.
  return std::string(out, n);
}

std::string fixed(double value, int decimals) {
  // The longest text is the negated largest double with 17 decimals: a sign, 309 digits, a point
  // and 17 decimals make 328 characters, which fit.
  char out[350];
  // If the returned length ran past the characters written, the text would end in # and differ
  // from the reference, instead of showing whatever the stack held.
  std::memset(out, '#', sizeof out);
  const std::size_t n = tn::write_double_fixed(value, decimals, out);
  EXPECT_LE(n, tn::fixed_text_max);
  return std::string(out, n);
}

std::string reference_shortest(double value) {
  // to_chars may write a NaN's sign or more, while the text wanted here is plain nan for every
  // NaN.
  if (std::isnan(value)) return "nan";
  char out[64];
  const auto r = std::to_chars(out, out + sizeof out, value);
  return std::string(out, r.ptr);
}

// In the default rounding mode, whatever the mode of the caller.
std::string reference_fixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  char out[400];
  const auto r = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, decimals);
  // Without this the caller's next conversion would run in nearest, and the other modes would go
  // untested.
  std::fesetround(mode);
  return std::string(out, r.ptr);
}

// Doubles of every kind: any bits, and the ranges devices answer in.
std::vector<double> generated_doubles(std::uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  std::vector<double> all;
  for (int i = 0; i < count; ++i) {
    switch (i % 4) {
      case 0:
        all.push_back(double_from_bits(rng()));
        break;
      case 1: {  // a reading: a few digits at a small exponent
        const double digits = static_cast<double>(rng() % 2000000) - 1000000.0;
        // From -1000000 to 999999, scaled by a power from 10^-10 to 10^6.
        all.push_back(digits * std::pow(10.0, static_cast<int>(rng() % 17) - 10));
        break;
      }
      case 2:  // near a tie for few decimals: k/2^n
        // Dividing by a power of two up to 2^11 is exact, so real ties occur: 5/8 is 0.625,
        // halfway between 0.62 and 0.63 at two decimals.
        all.push_back(static_cast<double>(rng() % 100000) / static_cast<double>(1 << (rng() % 12)));
        break;
      default:  // subnormal and huge
        all.push_back(double_from_bits(rng() % 0x0010000000000000ull |
                                       ((rng() & 1) ? 0x8000000000000000ull : 0)));
        break;
    }
  }
  // Values the generator would seldom hit. 2^53 + 1 has no double, so the literal
  // 9007199254740993.0 already stands for 9007199254740992.
  const double specials[] = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             1e22,
                             1e23,
                             123456.0,
                             1e-7,
                             2.5e-7,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             9007199254740993.0,
                             0.5,
                             1.5,
                             2.5,
                             0.125,
                             0.375,
                             -0.001};
  all.insert(all.end(), std::begin(specials), std::end(specials));
  return all;
}

TEST(textnum_doubles, shortest_is_what_to_chars_writes_and_reads_back) {
  const std::vector<double> values = generated_doubles(0xd0b1e001, 200000);
  std::vector<std::string> wanted;
  for (const double v : values) wanted.push_back(reference_shortest(v));
  in_every_rounding_mode([&](int mode) {
    int wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double v = values[i];
      const std::string got = shortest(v);
      const std::string& want = wanted[i];
      if (got != want && ++wrong <= 10) {
        ADD_FAILURE() << "mode " << mode << ": " << want << " written " << got;
      }
      double back = 0.0;
      // Reading back is done in nearest so that a mismatch here points at the text written;
      // reading in the other modes has its own test.
      fesetround(FE_TONEAREST);
      const bool read = tn::read_double(got, back);
      fesetround(mode);
      // A NaN is left out because the text nan keeps neither its sign nor its payload.
      if (!std::isnan(v) && (!read || bits_of(back) != bits_of(v)) && ++wrong <= 10) {
        ADD_FAILURE() << got << " read back as " << back;
      }
    }
    EXPECT_EQ(wrong, 0) << "in rounding mode " << mode;
  });
  // This value needs all 17 significant digits, a sign and a three-digit exponent, 24 characters
  // in all.
  EXPECT_LE(shortest(-2.2250738585072014e-308).size(), tn::shortest_text_max);
}

struct written_case {
  double value;
  int decimals;
  const char* text;
};

// Ties to even on the exact value, signs kept, decimals taken into 0..17.
const written_case fixed_cases[] = {
    {2.5, 0, "2"},
    {3.5, 0, "4"},
    {0.125, 2, "0.12"},
    {0.375, 2, "0.38"},
    {0.1, 17, "0.10000000000000001"},
    {-0.001, 2, "-0.00"},
    {-0.0, 1, "-0.0"},
    {1e21, 0, "1000000000000000000000"},
    {123.456, -3, "123"},
    {0.5, 40, "0.50000000000000000"},
    {std::numeric_limits<double>::infinity(), 3, "inf"},
    {-std::numeric_limits<double>::quiet_NaN(), 3, "nan"},
};

TEST(textnum_doubles, fixed_rounds_ties_to_even_on_the_exact_value) {
  // 0.125 and 0.375 are exact in binary, hence true ties that go to the even digit. 0.1 is stored
  // slightly above one tenth, with a 5 at the eighteenth decimal and more after it, so its
  // seventeenth rounds up to 1.
  for (const written_case& c : fixed_cases) {
    EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

TEST(textnum_doubles, fixed_is_what_to_chars_writes) {
  const std::vector<double> values = generated_doubles(0xd0b1e002, 40000);
  in_every_rounding_mode([&](int mode) {
    int wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The first count of decimals is the index modulo 3 and the step is 3, so three neighbouring
      // values share out all the counts. The generator cycles through four kinds, and 3 and 4 have
      // no common factor, so each kind meets each count.
      const double v = values[i];
      for (int decimals = static_cast<int>(i % 3); decimals <= tn::fixed_decimals_max;
           decimals += 3) {
        const std::string got = fixed(v, decimals);
        const std::string want = reference_fixed(v, decimals);
        if (got != want && ++wrong <= 10) {
          ADD_FAILURE() << "mode " << mode << ", " << decimals << " decimals: " << want
                        << " written " << got;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "in rounding mode " << mode;
  });
  // The longest: the largest double with every decimal.
  EXPECT_EQ(fixed(-std::numeric_limits<double>::max(), 17).size(), tn::fixed_text_max);
}

// When number is false the value is not looked at: the test then requires the output to be left
// alone.
struct read_case {
  const char* text;
  bool number;
  double value;
};

// Too large or too small is still a number, giving an infinity or a signed zero. White space is
// accepted around the number but not inside it, and one sign at most.
const read_case read_cases[] = {
    {"1.5", true, 1.5},
    {"  -2.5e-3\r\n", true, -2.5e-3},
    {"+.5", true, 0.5},
    {"7.", true, 7.0},
    {"1E3", true, 1000.0},
    {"1e400", true, std::numeric_limits<double>::infinity()},
    {"-1e-400", true, -0.0},
    {"INF", true, std::numeric_limits<double>::infinity()},
    {"-Infinity", true, -std::numeric_limits<double>::infinity()},
    {"", false, 0},
    {"   ", false, 0},
    {"+", false, 0},
    {"+-1", false, 0},
    {"++1", false, 0},
    {"1e", false, 0},
    {"1.5 V", false, 0},
    {"1,5", false, 0},
    {"0x10", false, 0},
    {"1 2", false, 0},
    {".", false, 0},
};

TEST(textnum_doubles, reads_whole_texts_only) {
  for (const read_case& c : read_cases) {
    // A marker that no row expects, so a refused text that still wrote its output is caught.
    double got = 42.0;
    EXPECT_EQ(tn::read_double(c.text, got), c.number) << '"' << c.text << '"';
    if (c.number) {
      // Bits, because -0.0 == 0.0 would let -1e-400 lose its sign unnoticed.
      EXPECT_EQ(bits_of(got), bits_of(c.value)) << c.text;
    } else {
      EXPECT_EQ(got, 42.0) << "changed by \"" << c.text << '"';
    }
  }
  double nan = 0.0;
  EXPECT_TRUE(tn::read_double("nan", nan));
  // Tested apart from the table, whose comparison by bits would also fix the NaN's sign and
  // payload.
  EXPECT_TRUE(std::isnan(nan));
  // A view, not a C string: what follows it is not read.
  double cut = 0.0;
  EXPECT_TRUE(tn::read_double(std::string_view("12345", 2), cut));
  EXPECT_EQ(cut, 12.0);
}

std::string digits(std::mt19937_64& rng, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

TEST(textnum_doubles, reads_what_from_chars_reads) {
  std::mt19937_64 rng(0xd0b1e003);
  std::vector<std::string> texts;
  for (int i = 0; i < 100000; ++i) {
    // Neither a leading plus nor white space is generated, since from_chars refuses both where
    // read_double takes them.
    std::string t = (rng() & 1) ? "-" : "";
    // Either run of digits may be empty, so texts such as "-" or "." come up too and both readers
    // must refuse them.
    t += digits(rng, rng() % 25);
    if (rng() & 1) {
      t += '.';
      t += digits(rng, rng() % 25);
    }
    if (rng() % 3 == 0) {
      t += (rng() & 1) ? "e" : "E";
      if (rng() & 1) t += (rng() & 1) ? "-" : "+";
      t += std::to_string(rng() % 400);
    }
    texts.push_back(t);
  }
  // Halfway cases between neighbouring doubles, which need the exact path.
  for (int i = 0; i < 2000; ++i) {
    // Bits below this bound give a finite double that is not negative, so no infinity or NaN
    // reaches the text.
    const double v = double_from_bits(rng() % 0x7FE0000000000000ull);
    char out[800];
    const auto r = std::to_chars(out, out + sizeof out, std::nextafter(v, 0.0) / 2 + v / 2,
                                 std::chars_format::scientific, 40);
    texts.emplace_back(out, r.ptr);
  }
  // The reference in the default rounding mode: this C++ library's reading
  // follows the mode.
  struct reference {
    bool number;
    double value;
    bool out_of_range;
  };
  std::vector<reference> references;
  for (const std::string& t : texts) {
    double want = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), want);
    // A number must use up the whole text. The error code is needed as well: for an empty text the
    // end pointer equals the end although nothing was read.
    references.push_back({r.ptr == t.data() + t.size() &&
                              (r.ec == std::errc{} || r.ec == std::errc::result_out_of_range),
                          want, r.ec == std::errc::result_out_of_range});
  }
  in_every_rounding_mode([&](int mode) {
    int wrong = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& t = texts[i];
      const reference& want = references[i];
      double got = 0.0;
      const bool read = tn::read_double(t, got);
      // Such texts are covered by 1e400 and -1e-400 in read_cases.
      if (want.out_of_range) continue;  // from_chars leaves its value unset
      if ((read != want.number || (read && bits_of(got) != bits_of(want.value))) && ++wrong <= 10) {
        ADD_FAILURE() << "mode " << mode << ": \"" << t << "\" read " << got << ", from_chars "
                      << want.value;
      }
    }
    EXPECT_EQ(wrong, 0) << "in rounding mode " << mode;
  });
}

}  // namespace
