// Differential tests of the text-number conversions against the C library in
// the "C" locale (strtod then narrowing to float, snprintf "%.10f") and an
// independently written integer reader, on many generated texts.

#include "textnum/rounding.h"
#include "textnum/textnum.h"

#include "bits.h"
#include "printable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

namespace tn = systemepc::textnum;

using systemepc::testing::bits_of;

// Reports the first few mismatches of a generated run and counts the rest.
class mismatch_report {
 public:
  ~mismatch_report() {
    if (count_ > shown) {
      ADD_FAILURE() << count_ << " mismatches in all";
    }
  }
  void add(const std::string& message) {
    if (++count_ <= shown) {
      ADD_FAILURE() << message;
    }
  }

 private:
  static constexpr int shown = 10;
  int count_ = 0;
};

// ---------------------------------------------------------------- reals

// The C library's reading, narrowed to single precision. A text without a
// number reads +0.0 (some C libraries give -0.0 for "-x").
float reference_real(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double d = std::strtod(begin, &end);
  if (end == begin) {
    return 0.0f;
  }
  return static_cast<float>(d);
}

// Texts where the C library reads a hexadecimal real or an infinity or NaN
// word, which the driver deliberately does not.
bool beyond_decimal_form(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::string head = text.substr(i, 3);
  for (char& c : head) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return head.rfind("0x", 0) == 0 || head == "inf" || head == "nan";
}

void compare_reading(const std::string& text, mismatch_report& mismatches) {
  if (beyond_decimal_form(text)) {
    return;
  }
  const float got = tn::read_real(text.c_str());
  const float want = reference_real(text);
  if (bits_of(got) != bits_of(want)) {
    char buf[128];
    std::snprintf(buf, sizeof buf, " read %a (%08X), C library %a (%08X)", static_cast<double>(got),
                  bits_of(got), static_cast<double>(want), bits_of(want));
    mismatches.add("text \"" + show(text) + "\"" + buf);
  }
}

char pick(std::mt19937_64& rng, const std::string& from) {
  return from[static_cast<std::size_t>(rng() % from.size())];
}

std::string digits(std::mt19937_64& rng, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += static_cast<char>('0' + rng() % 10);
  }
  return s;
}

const std::string text_alphabet = " \t\n+-.0123456789eE$%xXaAfF\v\r,iInN\xA0\xE9";

TEST(real_reading_differential, random_texts) {
  std::mt19937_64 rng(0x7e57'0001);
  mismatch_report mismatches;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (auto n = rng() % 16; n > 0; --n) {
      text += pick(rng, text_alphabet);
    }
    compare_reading(text, mismatches);
  }
}

TEST(real_reading_differential, decimal_texts) {
  std::mt19937_64 rng(0x7e57'0002);
  mismatch_report mismatches;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (auto n = rng() % 3; n > 0; --n) {
      text += pick(rng, " \t\n\v\f\r");
    }
    if (rng() % 3 != 0) {
      text += pick(rng, "+-");
    }
    text += digits(rng, rng() % 26);
    if (rng() % 2 != 0) {
      text += '.';
      text += digits(rng, rng() % 26);
    }
    if (rng() % 2 != 0) {
      text += pick(rng, "eE");
      if (rng() % 2 != 0) {
        text += pick(rng, "+-");
      }
      // mostly small exponents, sometimes beyond the range of float or
      // double, sometimes none at all
      const auto kind = rng() % 8;
      if (kind == 0) {
        text += std::to_string(280 + rng() % 60);
      } else if (kind != 1) {
        text += std::to_string(rng() % 50);
      }
    }
    for (auto n = rng() % 3; n > 0; --n) {
      text += pick(rng, text_alphabet);
    }
    compare_reading(text, mismatches);
  }
}

// The exact decimal expansion of a double as a digit string d0 d1 d2 ... and
// the power of ten of d0, trailing zeros removed.
struct decimal_digits {
  std::string digits;
  int exponent;
};

decimal_digits exact_decimal(double value) {
  char buf[256];
  // a midpoint of two floats has at most about 110 significant digits
  std::snprintf(buf, sizeof buf, "%.*e", 180, value);
  const char* const e = std::strchr(buf, 'e');
  const char* const fraction = buf + 2;
  decimal_digits d{std::string(1, buf[0]) + std::string(fraction, e), std::atoi(e + 1)};
  const auto last = d.digits.find_last_not_of('0');
  EXPECT_LT(last + 20, d.digits.size()) << "expansion may be inexact: " << buf;
  d.digits.erase(last + 1);
  return d;
}

std::string scientific(const decimal_digits& d) {
  return d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
}

std::string positional(const decimal_digits& d) {
  if (d.exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  }
  const auto int_len = static_cast<std::size_t>(d.exponent) + 1;
  std::string s = d.digits;
  if (s.size() < int_len) {
    s += std::string(int_len - s.size(), '0');
  }
  return s.substr(0, int_len) + "." + s.substr(int_len);
}

// Texts at, just above and just below the midpoint of two consecutive floats,
// where narrowing ties to even and where the first rounding to double may
// land on the midpoint.
TEST(real_reading_differential, midpoints_of_consecutive_floats) {
  std::mt19937_64 rng(0x7e57'0003);
  mismatch_report mismatches;
  auto check = [&](std::uint32_t below_bits, bool negative) {
    const double lo = std::bit_cast<float>(below_bits);
    const double hi = below_bits == 0x7F7FFFFFu
                          ? 0x1p128  // past the largest float
                          : static_cast<double>(std::bit_cast<float>(below_bits + 1));
    const decimal_digits mid = exact_decimal((lo + hi) / 2);  // exact in double

    decimal_digits above = mid;
    above.digits += std::string(rng() % 40, '0') + "1";
    decimal_digits under = mid;
    --under.digits.back();  // the last digit is not 0
    under.digits += std::string(rng() % 40, '9');

    const std::string sign = negative ? "-" : (rng() % 4 == 0 ? "+" : "");
    for (const decimal_digits* d : {&mid, static_cast<const decimal_digits*>(&above),
                                    static_cast<const decimal_digits*>(&under)}) {
      compare_reading(sign + scientific(*d), mismatches);
      if (std::abs(d->exponent) < 50) {
        compare_reading(sign + positional(*d), mismatches);
      }
    }
  };
  for (int i = 0; i < 20000; ++i) {
    // positive finite floats of every magnitude, subnormals included
    const auto b = static_cast<std::uint32_t>(rng() % 0x7F7FFFFFu);
    check(b, rng() % 2 != 0);
    // and floats whose ulp is near an ulp of double
    check(0x3F800000u + static_cast<std::uint32_t>(rng() % 0x800000u), false);
  }
  for (std::uint32_t b :
       {0x00000000u, 0x00000001u, 0x007FFFFFu, 0x3F800000u, 0x7F7FFFFEu, 0x7F7FFFFFu}) {
    check(b, false);
    check(b, true);
  }
}

// --------------------------------------------------------- real writing

std::string reference_written(float value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "+Infinity" : "-Infinity";
  }
  if (value == 0.0f) {
    return "0.0000000000";
  }
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.10f", static_cast<double>(value));
  return buf;
}

void compare_writing(float value, mismatch_report& mismatches) {
  char out[tn::real_text_max + 1];
  const std::size_t n = tn::write_real(value, out);
  const std::string want = reference_written(value);
  if (want != out || n != want.size()) {
    mismatches.add("float " + std::to_string(bits_of(value)) + ": wrote \"" + out +
                   "\", C library \"" + want + "\"");
  }
}

TEST(real_writing_differential, random_bit_patterns) {
  std::mt19937_64 rng(0x7e57'0004);
  mismatch_report mismatches;
  for (int i = 0; i < 200000; ++i) {
    compare_writing(std::bit_cast<float>(static_cast<std::uint32_t>(rng())), mismatches);
  }
}

// Floats from 4096 to 8192 with an odd last bit end in 2^-11 and so lie
// exactly halfway at the eleventh decimal.
TEST(real_writing_differential, exact_ties_at_the_eleventh_decimal) {
  std::mt19937_64 rng(0x7e57'0005);
  mismatch_report mismatches;
  for (int i = 0; i < 20000; ++i) {
    const auto b = 0x45800000u | static_cast<std::uint32_t>(rng() % 0x800000u) | 1u;
    compare_writing(std::bit_cast<float>(b), mismatches);
    compare_writing(-std::bit_cast<float>(b), mismatches);
  }
}

// ------------------------------------------------------ integer reading

// Low 64 bits of a run of digits of the base, by other means than the
// reader: the last 16 hexadecimal or 64 binary digits, or decimal chunks
// combined modulo 2^64.
std::uint64_t digits_mod_2_64(const std::string& run, int base) {
  if (base == 16 || base == 2) {
    const std::size_t keep = base == 16 ? 16 : 64;
    const std::string tail = run.size() > keep ? run.substr(run.size() - keep) : run;
    return std::strtoull(tail.c_str(), nullptr, base);
  }
  std::uint64_t v = 0;
  for (std::size_t at = 0; at < run.size(); at += 18) {
    const std::string chunk = run.substr(at, 18);
    std::uint64_t scale = 1;
    for (std::size_t k = 0; k < chunk.size(); ++k) {
      scale *= 10;
    }
    v = v * scale + std::strtoull(chunk.c_str(), nullptr, 10);
  }
  return v;
}

std::int64_t reference_integer(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) {
    return 0;
  }
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  const char* digit_set = "0123456789";
  if (i < text.size() && text[i] == '$') {
    base = 16;
    digit_set = "0123456789abcdefABCDEF";
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    digit_set = "01";
    ++i;
  }
  const std::size_t end = std::min(text.find_first_not_of(digit_set, i), text.size());
  const std::uint64_t v = digits_mod_2_64(text.substr(i, end - i), base);
  return static_cast<std::int64_t>(negative ? ~v + 1 : v);
}

TEST(integer_reading_differential, random_texts) {
  std::mt19937_64 rng(0x7e57'0006);
  const std::string alphabet = " \t\n\r+-$%0123456789abcdefABCDEFgGx.\xE9";
  mismatch_report mismatches;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (rng() % 2 == 0) {
      for (auto n = rng() % 12; n > 0; --n) {
        text += pick(rng, alphabet);
      }
    } else {
      // a number of any length, often past 64 bits
      text = std::string(rng() % 3, pick(rng, " \t"));
      if (rng() % 2 != 0) {
        text += pick(rng, "+-");
      }
      const auto base = rng() % 3;
      const std::string digit_set = base == 0   ? "0123456789"
                                    : base == 1 ? "0123456789abcdefABCDEF"
                                                : "01";
      if (base != 0) {
        text += base == 1 ? '$' : '%';
      }
      for (auto n = rng() % 80; n > 0; --n) {
        text += pick(rng, digit_set);
      }
      if (rng() % 2 != 0) {
        text += pick(rng, alphabet);
      }
    }
    const std::int64_t got = tn::read_integer(text.c_str());
    const std::int64_t want = reference_integer(text);
    if (got != want) {
      mismatches.add("text \"" + show(text) + "\": read " + std::to_string(got) + ", reference " +
                     std::to_string(want));
    }
  }
}

// ------------------------------------------------------------- locale

// The host may switch the process to a locale whose decimal separator is a
// comma; the conversions keep using '.'.
class french_locale : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) {
      GTEST_SKIP() << "locale fr_FR.UTF-8 is not installed";
    }
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(french_locale, conversions_keep_the_decimal_point) {
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  ASSERT_STREQ(probe, "0,5") << "the locale does not use a decimal comma";

  EXPECT_EQ(tn::read_real("12.5"), 12.5f);
  EXPECT_EQ(tn::read_real("12,5"), 12.0f);
  EXPECT_EQ(tn::read_real("-2.5e1"), -25.0f);
  char out[tn::real_text_max + 1];
  tn::write_real(0.5f, out);
  EXPECT_STREQ(out, "0.5000000000");
  tn::write_real(-1234.25f, out);
  EXPECT_STREQ(out, "-1234.2500000000");
}

}  // namespace
