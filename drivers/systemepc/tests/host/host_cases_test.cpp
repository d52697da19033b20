// Behaviour of the loaded library through its exported names, in both test
// hosts (linux_host_test, dlopen; windows_host_test, LoadLibraryA). Each
// entry point is called through a pointer of the type the public header
// declares, so on 32-bit Windows every family is called with its own
// convention; every test has a freshly loaded library.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>

#include "bits.h"
#include "driver_texts.h"
#include "host_fixture.h"

namespace systemepc::testing {

// The OS's milliseconds since start, modulo 2^32 (defined by each host).
std::uint32_t os_uptime_ms();

namespace {

namespace texts = driver_texts;

class host : public host_fixture {};

std::string text(const char* result) {
  EXPECT_NE(result, nullptr);
  return result != nullptr ? std::string(result) : std::string("<null>");
}

constexpr int int_min = std::numeric_limits<int>::min();
constexpr int int_max = std::numeric_limits<int>::max();
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

// Integer and real forms: every family member answers as the core does.
TEST_F(host, families_agree_on_inputs_outputs_and_read_back) {
  for_each_member(SEPC_FAMILIES(eb), [&](auto eb) {
    EXPECT_EQ(eb(0), 1);
    for (const int channel : {1, 2, -1, int_min, int_max}) EXPECT_EQ(eb(channel), 0);
  });
  for_each_member(SEPC_FAMILIES(ea), [&](auto ea) {
    for (const int channel : {4, -1, int_min, int_max}) EXPECT_EQ(ea(channel), 777);
  });
  for_each_member(SEPC_FAMILIES(ead), [&](auto ead) {
    for (const int channel : {4, -1, int_min, int_max}) EXPECT_EQ(ead(channel), -777.0);
  });
  int stored = 0;
  for_each_member(SEPC_FAMILIES(sa), [&](auto sa) {
    stored += 11;
    EXPECT_EQ(sa(5, stored), stored);
    for_each_member(SEPC_FAMILIES(rsa), [&](auto rsa) { EXPECT_EQ(rsa(-3), stored); });
    for_each_member(SEPC_FAMILIES(ea), [&](auto ea) { EXPECT_EQ(ea(3), stored); });
  });
  double real = 0.0;
  for_each_member(SEPC_FAMILIES(sad), [&](auto sad) {
    real += 0.1;
    EXPECT_EQ(bits_of(sad(1, real)), bits_of(real));
    for_each_member(SEPC_FAMILIES(rsad),
                    [&](auto rsad) { EXPECT_EQ(bits_of(rsad(7)), bits_of(real)); });
    for_each_member(SEPC_FAMILIES(ead),
                    [&](auto ead) { EXPECT_EQ(bits_of(ead(3)), bits_of(real)); });
    EXPECT_EQ(sad(2, 3.5), 3.5);  // other channels store nothing
    EXPECT_EQ(SEPC(rsad)(0), real);
  });
  EXPECT_EQ(SEPC(rsa)(0), stored);  // sad never touches the integer value
  for_each_member(SEPC_FAMILIES(rsb), [&](auto rsb) {
    for (int channel = 0; channel < 9; ++channel) EXPECT_EQ(rsb(channel), 0);
    for (const int channel : {-1, 9, int_min, int_max}) EXPECT_EQ(rsb(channel), 0);
  });
  // The binary-output set has no unprefixed name; it returns its value.
  EXPECT_EQ(SEPC(csb)(1, 5), 5);
  EXPECT_EQ(SEPC(stdsb)(-4, -1), -1);
}

TEST_F(host, families_agree_on_names) {
  using texts::name_of;
  for (const int channel : {0, 1, 2, 3, 4, -1, int_min, int_max}) {
    SCOPED_TRACE(channel);
    const std::string_view nea = name_of(texts::nea_names, channel),
                           nead = name_of(texts::nead_names, channel),
                           neb = name_of(texts::neb_names, channel),
                           nsa = name_of(texts::nsa_names, channel),
                           nsad = name_of(texts::nsad_names, channel),
                           nsb = name_of(texts::nsb_names, channel);
    for_each_member(SEPC_FAMILIES(nea), [&](auto f) { EXPECT_EQ(text(f(channel)), nea); });
    for_each_member(SEPC_FAMILIES(nead), [&](auto f) { EXPECT_EQ(text(f(channel)), nead); });
    for_each_member(SEPC_FAMILIES(neb), [&](auto f) { EXPECT_EQ(text(f(channel)), neb); });
    for_each_member(SEPC_FAMILIES(nsa), [&](auto f) { EXPECT_EQ(text(f(channel)), nsa); });
    for_each_member(SEPC_FAMILIES(nsad), [&](auto f) { EXPECT_EQ(text(f(channel)), nsad); });
    for_each_member(SEPC_FAMILIES(nsb), [&](auto f) { EXPECT_EQ(text(f(channel)), nsb); });
    // The double and text forms of the analog stems answer from the real-form lists.
    const double d = channel;
    const std::string t = std::to_string(channel);
    for_each_member(SEPC_FAMILIES(neadouble), [&](auto f) { EXPECT_EQ(text(f(d)), nead); });
    for_each_member(SEPC_FAMILIES(nsadouble), [&](auto f) { EXPECT_EQ(text(f(d)), nsad); });
    for_each_member(SEPC_FAMILIES(nebdouble), [&](auto f) { EXPECT_EQ(text(f(d)), neb); });
    for_each_member(SEPC_FAMILIES(nsbdouble), [&](auto f) { EXPECT_EQ(text(f(d)), nsb); });
    for_each_member(SEPC_TEXT_FAMILIES(neadstr),
                    [&](auto f) { EXPECT_EQ(text(f(t.c_str())), nead); });
    for_each_member(SEPC_TEXT_FAMILIES(nsadstr),
                    [&](auto f) { EXPECT_EQ(text(f(t.c_str())), nsad); });
    for_each_member(SEPC_TEXT_FAMILIES(nebstr),
                    [&](auto f) { EXPECT_EQ(text(f(t.c_str())), neb); });
    for_each_member(SEPC_TEXT_FAMILIES(nsbstr),
                    [&](auto f) { EXPECT_EQ(text(f(t.c_str())), nsb); });
  }
}

TEST_F(host, identification_and_its_two_exceptions) {
  EXPECT_EQ(text(SEPC(ctitre)()), texts::c_title);
  EXPECT_EQ(text(SEPC(titre)()), texts::title);  // ctitre first changes nothing
  EXPECT_EQ(text(SEPC(stdtitre)()), texts::title);
  EXPECT_EQ(text(SEPC(cdetail)()), texts::c_detail);
  EXPECT_EQ(text(SEPC(detail)()), texts::detail);
  EXPECT_EQ(text(SEPC(stddetail)()), texts::detail);
}

// Channel 1 in every form lies between two readings of the OS's own
// milliseconds since start, taken just before and just after it (modulo
// 2^32, as the count wraps).
TEST_F(host, channel_one_is_the_systems_milliseconds_since_start) {
  auto expect_between_readings = [](auto read) {
    const std::uint32_t before = os_uptime_ms();
    const auto ms = static_cast<std::uint32_t>(static_cast<std::int32_t>(read()));
    const std::uint32_t after = os_uptime_ms();
    EXPECT_LE(ms - before, after - before) << before << " <= " << ms << " <= " << after;
  };
  for_each_member(SEPC_FAMILIES(ea),
                  [&](auto f) { expect_between_readings([f] { return f(1); }); });
  for_each_member(SEPC_FAMILIES(ead),
                  [&](auto f) { expect_between_readings([f] { return f(1); }); });
  for_each_member(SEPC_FAMILIES(eadouble),
                  [&](auto f) { expect_between_readings([f] { return f(1.0); }); });
}

TEST_F(host, double_forms_round_channels_half_away_from_zero) {
  for_each_member(SEPC_FAMILIES(eadouble), [&](auto f) {
    EXPECT_EQ(f(-0.5), -777.0);  // channel -1
    EXPECT_EQ(f(3.5), -777.0);   // channel 4
    EXPECT_EQ(f(nan_value), -777.0);
    EXPECT_EQ(f(1e10), -777.0);
    const double uptime = SEPC(ead)(1);
    EXPECT_NEAR(f(0.5), uptime, 1000.0);  // channel 1: uptime milliseconds
    // Channel 2 in years, as ead gives it, where ea gives seconds.
    const double years = f(2.0);
    EXPECT_NEAR(years * 31557600.0, SEPC(ea)(2), 2.0);
  });
  for_each_member(SEPC_FAMILIES(ebdouble), [&](auto f) {
    EXPECT_EQ(f(0.0), 1.0);
    EXPECT_EQ(f(0.4999999), 1.0);   // channel 0
    EXPECT_EQ(f(0.49999999), 0.0);  // narrows to 0.5: channel 1
    EXPECT_EQ(f(nan_value), 0.0);   // channel -2147483648 is not channel 0
    EXPECT_EQ(f(-inf_value), 0.0);
  });
  for_each_member(SEPC_FAMILIES(sadouble), [&](auto f) {
    EXPECT_EQ(f(1.0, 0.1), 0.1);
    EXPECT_EQ(bits_of(SEPC(rsadouble)(1.0)), bits_of(0.1));
    EXPECT_EQ(f(0.5, 0.25), 0.25);  // channel 1
    EXPECT_EQ(SEPC(rsad)(0), 0.25);
    EXPECT_EQ(f(0.0, 0.5), 0.5);  // the tray, answering its value unrounded
    EXPECT_EQ(f(1.5, 9.0), 9.0);  // channel 2: nothing stored
    EXPECT_EQ(SEPC(rsad)(0), 0.25);
  });
  for_each_member(SEPC_FAMILIES(sbdouble), [&](auto f) {
    EXPECT_EQ(f(0.0, 0.5), 1.0);  // the value is rounded too
    EXPECT_EQ(f(0.0, 0.4), 0.0);
    EXPECT_EQ(f(7.0, -2.5), -3.0);
    EXPECT_EQ(f(1.0, nan_value), -2147483648.0);
  });
  SEPC(sa)(0, 17);
  for_each_member(SEPC_FAMILIES(rsadouble), [&](auto f) { EXPECT_EQ(f(123.0), SEPC(rsad)(0)); });
  for_each_member(SEPC_FAMILIES(rsbdouble), [&](auto f) {
    EXPECT_EQ(f(0.0), 0.0);
    EXPECT_EQ(f(nan_value), 0.0);
  });
}

TEST_F(host, text_forms_read_and_write_numbers) {
  for_each_member(SEPC_TEXT_FAMILIES(ebstr), [&](auto f) {
    EXPECT_EQ(text(f("0")), "1.0000000000");
    EXPECT_EQ(text(f("5")), "0.0000000000");
    EXPECT_EQ(text(f("0.9")), "1.0000000000");  // an integer reading drops the fraction
    EXPECT_EQ(text(f("1")), "0.0000000000");
    EXPECT_EQ(text(f("\n1")), "1.0000000000");  // a line feed is not skipped: no number, channel 0
    EXPECT_EQ(text(f("4294967296")), "1.0000000000");  // low 32 bits
    EXPECT_EQ(text(f(nullptr)), "1.0000000000");
  });
  for_each_member(SEPC_TEXT_FAMILIES(eadstr), [&](auto f) {
    EXPECT_EQ(text(f("3.5")), "-777.0000000000");  // ties to even: channel 4
    EXPECT_EQ(text(f("2.5")), text(SEPC(ceadstr)("2")));
    EXPECT_EQ(text(f("-0.5")), text(SEPC(ceadstr)("0")));
    for (const char* undefined : {"NaN", "+Infinity", "1e10", "-1", "4"}) {
      EXPECT_EQ(text(f(undefined)), "-777.0000000000") << undefined;
    }
    SEPC(sad)(1, 0.1);
    EXPECT_EQ(text(f("\n3")), "0.1000000015");  // the real reading skips the line feed
  });
  for_each_member(SEPC_TEXT_FAMILIES(sadstr), [&](auto f) {
    EXPECT_EQ(text(f("1", "0.1")), "0.1000000015");
    EXPECT_EQ(bits_of(SEPC(rsad)(0)), bits_of(static_cast<double>(0.1f)));  // stored narrowed
    EXPECT_EQ(text(SEPC(ceadstr)("3")), "0.1000000015");
    EXPECT_EQ(text(f("1", "123456789")), "123456792.0000000000");
    EXPECT_EQ(text(f("1", "-0")), "0.0000000000");
    EXPECT_EQ(text(f("1", "1e39")), "+Infinity");
    EXPECT_EQ(text(f("1", "-INFINITY")), "-Infinity");
    EXPECT_EQ(text(f("1", "nan")), "NaN");
    EXPECT_TRUE(std::isnan(SEPC(rsad)(0)));
    EXPECT_EQ(text(f("1", "-1e-12")), "-0.0000000000");
    EXPECT_EQ(text(f("0", "1")), "1.0000000000");  // the tray, through sad channel 0
    EXPECT_EQ(text(f("5", "2")), "2.0000000000");
  });
  for_each_member(SEPC_TEXT_FAMILIES(sbstr), [&](auto f) {
    EXPECT_EQ(text(f("0", "0.5")), "0");
    EXPECT_EQ(text(f("0", "$FF")), "255");
    EXPECT_EQ(text(f("7", "-3")), "-3");
    EXPECT_EQ(text(f("0", "4294967296")), "0");
    EXPECT_EQ(text(f("1", "2147483648")), "-2147483648");
    EXPECT_EQ(text(f("", "")), "0");
    EXPECT_EQ(text(f(nullptr, nullptr)), "0");
  });
  for_each_member(SEPC_TEXT_FAMILIES(nebstr), [&](auto f) {
    for (const char* one : {"1", " 1", "+1", "$1", "%1", "1.7", "4294967297"}) {
      EXPECT_EQ(text(f(one)), texts::neb_names[1]) << one;
    }
  });
  EXPECT_EQ(text(SEPC(cneadstr)("+INFINITY")), "");
  EXPECT_EQ(text(SEPC(stdnsadstr)("0.5")), texts::nsad_names[0]);  // 0.5 rounds to even: channel 0
}

TEST_F(host, text_forms_take_any_text) {
  const std::string megabyte(1 << 20, '7');
  const std::string high_bytes =
      "\xE9\xFF\x80"
      "12";
  const std::string megabyte_copy = megabyte, high_bytes_copy = high_bytes;
  for_each_member(SEPC_TEXT_FAMILIES(ebstr), [&](auto f) {
    for (const char* zero :
         {static_cast<const char*>(nullptr), "", "abc", "-", "$", high_bytes.c_str()}) {
      EXPECT_EQ(text(f(zero)), "1.0000000000");  // no number: channel 0
    }
    EXPECT_EQ(text(f(megabyte.c_str())), "0.0000000000");
  });
  for_each_member(SEPC_TEXT_FAMILIES(eadstr), [&](auto f) {
    EXPECT_EQ(text(f(megabyte.c_str())), "-777.0000000000");  // an infinity: no channel
  });
  for_each_member(SEPC_TEXT_FAMILIES(sadstr), [&](auto f) {
    EXPECT_EQ(text(f(nullptr, nullptr)), "0.0000000000");
    EXPECT_EQ(text(f("1", megabyte.c_str())), "+Infinity");
    EXPECT_EQ(text(f("1", high_bytes.c_str())), "0.0000000000");
  });
  for_each_member(SEPC_TEXT_FAMILIES(sbstr), [&](auto f) {
    EXPECT_EQ(text(f("abc", high_bytes.c_str())), "0");
    EXPECT_EQ(text(f("9", megabyte.c_str())).empty(), false);
  });
  for_each_member(SEPC_TEXT_FAMILIES(nsbstr),
                  [&](auto f) { EXPECT_EQ(text(f(megabyte.c_str())), ""); });
  // The host's texts are only read.
  EXPECT_EQ(megabyte, megabyte_copy);
  EXPECT_EQ(high_bytes, high_bytes_copy);
}

TEST_F(host, calibration_without_a_window_system_answers_at_once) {
  if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) {
    GTEST_SKIP() << "a window system is here: the notice would wait for a user";
  }
  const std::string long_text(100000, 'x');
  for_each_member(SEPC_FAMILIES(calibration), [&](auto f) {
    for (const char* argument : {static_cast<const char*>(nullptr), "", long_text.c_str()}) {
      EXPECT_EQ(text(f(argument)), texts::calibration_answer);
    }
  });
}

TEST_F(host, result_strings_keep_their_contract) {
  const char* first = SEPC(nea)(0);
  const std::string copy = text(first);
  SEPC(ea)(1);  // calls that return numbers leave the result in place
  SEPC(sa)(0, 5);
  SEPC(ead)(2);
  EXPECT_EQ(std::string(first), copy);
  const char* second = SEPC(nsb)(1);
  EXPECT_EQ(text(second), texts::nsb_names[1]);
  EXPECT_EQ(copy, texts::nea_names[0]);  // a copy taken before is intact
}

TEST_F(host, a_result_string_may_come_back_as_an_argument) {
  // Text-only hosts chain calls: every argument is read before anything is written.
  const char* minus_three = SEPC(csbstr)("7", "-3");
  EXPECT_EQ(text(SEPC(csbstr)(minus_three, minus_three)), "-3");
  const char* one = SEPC(cebstr)("0");  // "1.0000000000"
  EXPECT_EQ(text(SEPC(stdnebstr)(one)), texts::neb_names[1]);
  const char* value = SEPC(stdsadstr)("1", "0.25");
  EXPECT_EQ(text(SEPC(csadstr)("1", value)), "0.2500000000");
}

TEST_F(host, numbers_do_not_follow_the_host_locale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char* french = nullptr;
  for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "French_France.1252", "fr-FR"}) {
    if ((french = std::setlocale(LC_ALL, name)) != nullptr) break;
  }
  if (french == nullptr) GTEST_SKIP() << "no French locale here";
  EXPECT_EQ(text(SEPC(csadstr)("1", "12.5")), "12.5000000000");
  EXPECT_EQ(text(SEPC(stdsadstr)("1", "12,5")), "12.0000000000");
  EXPECT_EQ(text(SEPC(cebstr)("0")), "1.0000000000");
  EXPECT_EQ(text(SEPC(csbstr)("1", "-1234567")), "-1234567");
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace systemepc::testing
