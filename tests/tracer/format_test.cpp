// The notation of the trace's values: shortest doubles that read back to
// their bits, escaped texts, decimal integers, times.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "textnum/shortest.h"
#include "textnum/shown_byte.h"
#include "trace/notation.h"

namespace systemepc::trace {
namespace {

using textnum::shortest_text_max;
using textnum::write_shortest;

std::string shortest(double value) {
  char text[shortest_text_max + 1];
  const std::size_t n = write_shortest(value, text);
  EXPECT_EQ(std::strlen(text), n);
  return text;
}

double bits(std::uint64_t b) { return std::bit_cast<double>(b); }

struct shortest_case {
  double value;
  const char* text;
};

// Python's repr writes the same texts: fixed notation for decimal exponents
// -4 to 15, exponent notation with two digits at least outside.
const shortest_case shortest_cases[] = {
    {0.0, "0.0"},
    {-0.0, "-0.0"},
    {1.0, "1.0"},
    {-777.0, "-777.0"},
    {0.1, "0.1"},
    {0.25, "0.25"},
    {1.0 / 3.0, "0.3333333333333333"},
    {static_cast<double>(0.1f), "0.10000000149011612"},
    {0.0001, "0.0001"},
    {0.00001, "1e-05"},
    {123456789012345678.0, "1.2345678901234568e+17"},
    {1e15, "1000000000000000.0"},
    {1e16, "1e+16"},
    {9007199254740993.0, "9007199254740992.0"},
    {2147483647.0, "2147483647.0"},
    {1e300, "1e+300"},
    {1e23, "1e+23"},
    {5e-324, "5e-324"},
    {bits(0x000FFFFFFFFFFFFF), "2.225073858507201e-308"},   // the largest subnormal
    {bits(0x0010000000000000), "2.2250738585072014e-308"},  // the smallest normal
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {bits(0x4340000000000000), "9007199254740992.0"},  // 2^53, closer neighbour below
    {bits(0x3FF0000000000001), "1.0000000000000002"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
    {bits(0x7FF8000000000000), "nan"},
    {bits(0xFFF0000000000001), "nan"},  // a signalling NaN with the sign set
};

TEST(shortest_double, writes_the_texts_of_the_table) {
  for (const shortest_case& c : shortest_cases) {
    EXPECT_EQ(shortest(c.value), c.text) << std::hex << std::bit_cast<std::uint64_t>(c.value);
  }
}

// The digits and exponent of the shortest text of std::to_chars, which
// reads back to the same bits with as few digits as can.
void reference_digits(double value, std::string& digits, int& exponent) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  const std::string s(text, end.ptr);
  const std::size_t e = s.find('e');
  digits = s.substr(0, 1) + (e > 1 ? s.substr(2, e - 2) : "");
  exponent = std::atoi(s.c_str() + e + 1) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Random bit patterns over every exponent, and the neighbours of powers of
// two and ten, where the boundaries are uneven: the same digits as the
// standard library's shortest form, and the text reads back to the bits.
TEST(shortest_double, matches_the_shortest_digits_of_to_chars) {
  std::mt19937_64 random(20261224);
  std::vector<double> values;
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t b = random() & 0x7FFFFFFFFFFFFFFF;
    if ((b >> 52) != 0x7FF && b != 0) values.push_back(bits(b));
  }
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t whole = random() >> (11 + random() % 53);
    if (whole != 0) values.push_back(static_cast<double>(whole));
  }
  for (int e = 1; e < 0x7FF; e += 3) {
    const std::uint64_t power = std::uint64_t(e) << 52;
    for (std::uint64_t b : {power - 1, power, power + 1}) values.push_back(bits(b));
  }
  for (double p = 1e-300; p < 1e300; p *= 10) {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(p);
    for (std::uint64_t n : {b - 1, b, b + 1}) values.push_back(bits(n));
  }
  int wrong = 0;
  for (double v : values) {
    std::string digits;
    int exponent = 0;
    reference_digits(v, digits, exponent);
    const textnum::shortest_decimal d = textnum::shortest_of(v);
    const std::string got = std::to_string(d.significand);
    const int got_exponent = d.exponent + static_cast<int>(got.size());  // as 0.ddd x 10^e
    if (got != digits || got_exponent != exponent) {
      if (++wrong < 10) {
        ADD_FAILURE() << std::hex << std::bit_cast<std::uint64_t>(v) << std::dec << ": 0." << got
                      << "e" << got_exponent << ", expected 0." << digits << "e" << exponent;
      }
    }
    // from_chars, not strtod: some C runtimes' strtod is not correctly rounded.
    const std::string text = shortest(v);
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << text;
  }
  EXPECT_EQ(wrong, 0);
}

// Whole numbers below 2^53 are written without the digit search: each as
// its own digits and ".0", as the search writes it, from 1 to 2^53 - 1,
// with and without trailing zeros; 2^53 and halves take the search.
TEST(shortest_double, writes_whole_numbers_as_their_digits) {
  std::mt19937_64 random(20270105);
  std::vector<std::uint64_t> wholes = {1,
                                       9,
                                       10,
                                       100,
                                       1000,
                                       777,
                                       2147483647,
                                       999999999999999,
                                       1000000000000000,
                                       4503599627370496,
                                       9007199254740991};
  for (int i = 0; i < 20000; ++i) wholes.push_back((random() >> 11) % 9007199254740991 + 1);
  for (std::uint64_t p = 10; p < 9007199254740991; p *= 10) wholes.push_back(p * 3);
  for (const std::uint64_t w : wholes) {
    const auto v = static_cast<double>(w);
    std::string whole = std::to_string(w);
    EXPECT_EQ(shortest(v), whole + ".0") << w;
    EXPECT_EQ(shortest(-v), std::string(1, '-').append(whole).append(".0")) << w;
    std::string digits;
    int exponent = 0;
    reference_digits(v, digits, exponent);
    while (whole.size() > 1 && whole.back() == '0') whole.pop_back();
    EXPECT_EQ(whole, digits) << w;  // no shorter decimal reads back to it
  }
  EXPECT_EQ(shortest(9007199254740992.0), "9007199254740992.0");
  EXPECT_EQ(shortest(2.5), "2.5");
  EXPECT_EQ(shortest(0.5), "0.5");
}

std::string quoted(const char* text) {
  line l;
  l.add_quoted(text);
  return std::string(l.view());
}

TEST(trace_line, quotes_texts_with_every_byte_outside_printable_ascii_escaped) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", R"("")"},
      {"0.1", R"("0.1")"},
      {"Syst\xE8me PC", R"("Syst\xe8me PC")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\x01\t\n\x7F\xFF~ ", R"("\x01\x09\x0a\x7f\xff~ ")"},
      {nullptr, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.shown);
}

TEST(trace_line, shows_the_first_bytes_of_a_long_text_and_counts_the_rest) {
  const std::string long_text(text_shown + 5, 'x');
  EXPECT_EQ(quoted(long_text.c_str()), std::string("\"").append(text_shown, 'x').append("\"+5"));
  const std::string exactly(text_shown, 'y');
  EXPECT_EQ(quoted(exactly.c_str()), "\"" + exactly + "\"");
}

TEST(trace_line, writes_values_with_their_type) {
  line l;
  l.add_integer_value(-2147483647 - 1);
  l.add(' ');
  l.add_integer_value(777);
  l.add(' ');
  l.add_real_value(0.1);
  l.add(' ');
  l.add_real_value(bits(0xFFF4000000000001));
  l.add(' ');
  l.add_text_value("\xE9");
  l.add(' ');
  l.add_text_value(nullptr);
  EXPECT_EQ(l.view(),
            "i:-2147483648 i:777 d:0.1/0x3fb999999999999a d:nan/0xfff4000000000001 "
            "s:\"\\xe9\" s:null");
}

TEST(trace_line, writes_nanoseconds_as_seconds_with_nine_decimals) {
  const struct {
    std::uint64_t ns;
    const char* text;
  } cases[] = {{0, "0.000000000"},
               {1, "0.000000001"},
               {1234567890, "1.234567890"},
               {18446744073709551615u, "18446744073.709551615"}};
  for (const auto& c : cases) {
    line l;
    l.add_seconds(c.ns);
    EXPECT_EQ(l.view(), c.text);
  }
}

TEST(trace_line, never_grows_past_its_capacity_and_keeps_room_for_the_newline) {
  line l;
  const std::string block(1000, 'z');
  for (int i = 0; i < 20; ++i) l.add(block);
  l.add_text_value("more");
  EXPECT_EQ(l.view().size(), line::capacity - 1);
  l.add('\n');
  EXPECT_EQ(l.view().size(), line::capacity);
  EXPECT_EQ(l.view().back(), '\n');
  l.add("note 1 driver more\n");
  EXPECT_EQ(l.view().size(), line::capacity);
}

// Every count of digits, on both sides of each power of ten and of the
// 32-bit limit, written in place and where the line has little room left.
TEST(trace_line, writes_integers_with_every_count_of_digits) {
  std::vector<std::uint64_t> values = {0, 0xFFFFFFFF, 0x100000000, UINT64_MAX};
  for (std::uint64_t ten = 1; ten <= 1000000000000000000u; ten *= 10) {
    values.insert(values.end(), {ten - 1, ten, ten + 1, 2 * ten, 9 * ten + ten - 1});
  }
  std::mt19937_64 random(28);
  for (int i = 0; i < 2000; ++i) values.push_back(random() >> (random() % 64));
  const std::string filler(line::capacity - 12, 'f');
  for (const std::uint64_t v : values) {
    const std::string digits = std::to_string(v);
    line l;
    l.add_unsigned(v);
    EXPECT_EQ(l.view(), digits);
    line near_end;
    near_end.add(filler);
    near_end.add_unsigned(v);
    EXPECT_EQ(near_end.view().substr(filler.size()), digits.substr(0, 11)) << v;
    if (v <= INT64_MAX) {
      line negative;
      negative.add_decimal(-static_cast<std::int64_t>(v));
      std::string minus(v == 0 ? "" : "-");
      minus.append(digits);
      EXPECT_EQ(negative.view(), minus);
    }
  }
}

// The times that end a call's line, whole or cut where the line is full.
TEST(trace_line, writes_the_times_of_a_call_whole_or_cut_at_capacity) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 500; ++i) {
    const auto thread = static_cast<std::uint32_t>(random() >> (random() % 33));
    const std::uint64_t since = random() >> (random() % 64), took = random() >> (random() % 64);
    auto seconds = [](std::uint64_t ns) {
      char text[32];
      std::snprintf(text, sizeof text, "%llu.%09llu",
                    static_cast<unsigned long long>(ns / 1000000000),
                    static_cast<unsigned long long>(ns % 1000000000));
      return std::string(text);
    };
    std::string expected(" thread=");
    expected.append(std::to_string(thread)).append(" t=").append(seconds(since));
    expected.append(" dt=").append(seconds(took));
    line l;
    l.add_times(thread, since, took);
    EXPECT_EQ(l.view(), expected);
    line s;
    s.add_seconds(since);
    EXPECT_EQ(s.view(), seconds(since));
    for (std::size_t left : {std::size_t{1}, std::size_t{20}, std::size_t{40}, std::size_t{86}}) {
      line full;
      const std::string filler(line::capacity - left, 'f');
      full.add(filler);
      full.add_times(thread, since, took);
      EXPECT_EQ(full.view().substr(filler.size()), expected.substr(0, left - 1)) << left;
    }
  }
}

// A line writes a double's decimal by its own digit writer: the same text
// as write_shortest, for every kind of double; and its bits in hex.
TEST(trace_line, writes_each_double_as_write_shortest_does) {
  std::vector<double> values;
  for (const shortest_case& c : shortest_cases) values.push_back(c.value);
  for (int e = -330; e <= 310; ++e) {
    const double p = std::pow(10.0, e);
    values.insert(values.end(), {p, -p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
  }
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(bits(random()));
    values.push_back(static_cast<double>(static_cast<std::int64_t>(random() >> (random() % 64))));
    values.push_back(static_cast<double>(static_cast<float>(bits(random()))));
  }
  for (const double v : values) {
    line l;
    l.add_real_value(v);
    const std::string_view text = l.view();
    ASSERT_TRUE(text.starts_with("d:"));
    EXPECT_EQ(text.substr(2, text.find('/') - 2), shortest(v)) << std::bit_cast<std::uint64_t>(v);
    char hex[20];
    std::snprintf(hex, sizeof hex, "/0x%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    EXPECT_EQ(text.substr(text.find('/')), hex);
  }
}

// Texts of every mix of plain and escaped bytes, short and past the
// limits of what a line shows (bytes and characters), quoted in place and
// where the line has little room left: what the rules of the notation say,
// byte by byte.
TEST(trace_line, quotes_every_mix_of_bytes_as_the_rules_say) {
  auto expected = [](const std::string& text) {
    std::string q = "\"";
    std::size_t i = 0, form = 0;
    for (; i < text.size() && i < text_shown; ++i) {
      const textnum::shown_byte shown = textnum::show_byte(static_cast<unsigned char>(text[i]));
      if (form + shown.size > text_form_max) break;
      form += shown.size;
      q.append(shown.text, shown.size);
    }
    q += '"';
    if (i < text.size()) q.append("+").append(std::to_string(text.size() - i));
    return q;
  };
  std::mt19937_64 random(9);
  for (int round = 0; round < 400; ++round) {
    const int escaped_percent = std::array{0, 5, 30, 60, 100}[round % 5];
    const std::size_t length = random() % 2 == 0 ? random() % 40 : 300 + random() % 1200;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      const bool escaped = static_cast<int>(random() % 100) < escaped_percent;
      const auto plain = static_cast<char>(0x20 + random() % 0x5F);
      const char odd[] = {'"', '\\', '\x01', '\x7f', '\xe9', '\xff'};
      text += escaped ? odd[random() % sizeof odd] : plain;
    }
    line l;
    l.add_quoted(text.c_str());
    EXPECT_EQ(l.view(), expected(text)) << round;
    line near_end;
    const std::string filler(line::capacity - 1 - (random() % 100), 'f');
    near_end.add(filler);
    near_end.add_quoted(text.c_str());
    const std::string whole = expected(text);
    EXPECT_EQ(near_end.view().substr(filler.size()),
              whole.substr(0, line::capacity - 1 - filler.size()))
        << round;
  }
}

}  // namespace
}  // namespace systemepc::trace
