// The replay's pieces: the trace reader (what it takes from a trace's lines,
// and the broken lines it refuses, each with its line and fault), the trace's
// notation written as the tracer writes it, and how an answer is compared
// with the recorded one, exactly or, for a moving input, by kind.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/description.h"
#include "replay.h"
#include "trace.h"
#include "trace/notation.h"

namespace systemepc::probe {
namespace {

const std::string load = "load format=1 pid=7 thread=7 tracer=\"t.so\" driver=\"d.so\"\n";
// Appended straight after a result: it starts with the space that parts the two and has no
// newline, so a case that goes on with another line adds "\n" itself.
const std::string times = " thread=7 t=0.000000100 dt=0.000000002";

// Doubles are compared here by their bits because == would take -0.0 for 0.0 and would find a NaN
// unequal even to itself.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }
// Builds values that a decimal literal cannot spell, such as a NaN with a chosen payload.
double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

// Uses EXPECT_TRUE because an ASSERT needs a function returning void; after a failure the caller
// goes on with whatever the trace holds, so callers check sizes first or index with at(). Many
// callers pass a temporary string that is gone before they look at the result, so a trace has to
// own the text it keeps, not view it.
trace parsed(std::string_view text) {
  trace t;
  std::string error;
  EXPECT_TRUE(parse_trace(text, t, error)) << error;
  return t;
}

TEST(trace_reader, takes_the_sessions_and_their_calls_in_the_order_they_started) {
  const trace t =
      parsed(load +
             "ready nea=4 nead=4 neb=2 nsa=1 nsad=2 nsb=2\n"
             "call 2 eb i:-2147483648 -> i:0" +
             times + "\nnote 2 overlap started while call 1 (calibration, thread 7) was running\n" +
             "call 1 csadstr s:\"1\" s:\"0.1\\xe8 \\\"q\\\\\" -> s:\"0.1000000015\"" + times +
             "\n" + "call 3 stdsad i:1 d:-0.0/0x8000000000000000 -> d:nan/0xfff8000000000001" +
             times + "\nunload calls=3 t=0.1 driver=\"d.so\"\n" + load + "call 1 titre -> s:null" +
             times + "\r\n");
  // A second load line opens a new session with its own numbering, so its call 1 does not clash
  // with call 1 of the first. The size is asserted because the code below indexes without a bounds
  // check.
  ASSERT_EQ(t.sessions.size(), 2u);
  const std::vector<traced_call>& first = t.sessions[0].calls;
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(t.sessions[0].line, 1u);
  EXPECT_EQ(first[0].sequence, 1u);
  EXPECT_EQ(first[0].line, 5u);
  EXPECT_EQ(first[0].entry->name, "csadstr");
  EXPECT_EQ(first[0].arguments.at(1).text, "0.1\xE8 \"q\\");
  // The call as written runs up to the arrow and keeps its escapes undecoded, unlike the
  // argument's text just above.
  EXPECT_EQ(first[0].written, "call 1 csadstr s:\"1\" s:\"0.1\\xe8 \\\"q\\\\\"");
  EXPECT_EQ(first[0].result.written, "s:\"0.1000000015\"");
  EXPECT_EQ(first[1].sequence, 2u);
  EXPECT_EQ(first[1].line, 3u);
  // The lowest 32-bit int must be taken: a reader that parsed the digits as a positive int and
  // then negated them would overflow at 2147483648.
  EXPECT_EQ(first[1].arguments.at(0).value.integer, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(bits(first[2].arguments.at(1).value.real), 0x8000000000000000u);
  EXPECT_EQ(bits(first[2].result.value.real), 0xFFF8000000000001u)
      << "a NaN keeps its payload and sign";
  ASSERT_EQ(t.sessions[1].calls.size(), 1u);
  EXPECT_EQ(t.sessions[1].line, 8u);
  // A null text reads as no value, which keeps it apart from the empty text s:"". This line also
  // ends in "\r\n", so a carriage return before the newline must not spoil the time fields.
  EXPECT_EQ(t.sessions[1].calls[0].result.text, std::nullopt);
}

// The "+5" after the closing quote counts the bytes left out, so the recorded text was 1024 + 5 =
// 1029 bytes long. The text read holds the 1024 shown, and the rest survives just as a count.
TEST(trace_reader, takes_a_long_text_result_as_its_first_bytes_and_its_length) {
  const std::string shown(1024, 'a');
  const trace t = parsed(load + "call 1 cnsbstr s:\"0\" -> s:\"" + shown + "\"+5" + times + "\n");
  const traced_value& r = t.sessions.at(0).calls.at(0).result;
  EXPECT_EQ(r.text, shown);
  EXPECT_EQ(r.cut, 5u);
  // Or as many bytes as fill what a line shows of a text: 767 backslashes
  // take 1,534 characters, and no escaped one more would fit.
  const trace u = parsed(load + "call 1 cnsbstr s:\"0\" -> s:\"" + std::string(1534, '\\') +
                         "\"+2" + times + "\n");
  EXPECT_EQ(u.sessions.at(0).calls.at(0).result.text, std::string(767, '\\'));
  EXPECT_EQ(u.sessions.at(0).calls.at(0).result.cut, 2u);
}

// Each broken line is refused with its number and what is wrong with it.
TEST(trace_reader, refuses_a_broken_line_naming_the_line_and_the_fault) {
  // Plain bytes at exactly the number a line shows, so "+N" after them is well formed and the
  // refusal comes from the argument being incomplete. One more 'x' makes it longer than a line may
  // show.
  const std::string cut_text(1024, 'x');
  const struct {
    // The case starting with NULs gives its length because a string built from a plain literal
    // would stop at the first one. A load line follows those NULs, so they are a broken line here
    // and not the padding allowed at the end of a trace.
    std::string text;
    std::string error;
  } cases[] = {
      {"", "1: no load line: not a trace"},
      {"call 1 titre -> s:\"x\"" + times, "1: a call before the tracer's load line"},
      {"ready nea=1\n" + load, "1: a line before the tracer's load line"},
      {"load format=2 pid=1\n", "1: trace format 2: this probe reads format 1"},
      {load + "\n",
       "2: '' does not start a line of a trace (load, ready, error, call, note, unload)"},
      {load + "calls 1 ea",
       "2: 'calls' does not start a line of a trace (load, ready, error, call, "
       "note, unload)"},
      {load + "call x titre -> s:\"\"" + times,
       "2: a call line starts 'call N NAME' with N from 1"},
      {load + "call 0 titre -> s:\"\"" + times,
       "2: a call line starts 'call N NAME' with N from 1"},
      {load + "call 1 nope -> i:1" + times, "2: 'nope' is not an entry point"},
      {load + "call 1 ea -> i:1" + times, "2: ea takes 1 argument, the line has 0"},
      {load + "call 1 csb i:1 -> i:1" + times, "2: csb takes 2 arguments, the line has 1"},
      {load + "call 1 ea d:1.0/0x3ff0000000000000 -> i:1" + times,
       "2: argument 1 of ea is an int, the line has a double"},
      {load + "call 1 ea i:2147483648 -> i:1" + times, "2: 'i:2147483648' is not a 32-bit int"},
      {load + "call 1 ea i:5x -> i:1" + times, "2: 'i:5x' runs on past its end"},
      {load + "call 1 ea i:1 -> s:\"1\"" + times, "2: ea answers an int, the line has a text"},
      {load + "call 1 ead i:1 -> d:1.0/0x4000000000000000" + times,
       "2: 'd:1.0/0x4000000000000000' is not a double: its decimal does not read back to its bits"},
      {load + "call 1 ead i:1 -> d:nan/0x7ff0000000000000" + times,
       "2: 'd:nan/0x7ff0000000000000' is not a double: its decimal does not read back to its bits"},
      {load + "call 1 ead i:1 -> d:1.0" + times,
       "2: 'd:1.0' is not a double: a decimal, then /0x and 16 hex digits"},
      {load + "call 1 cebstr s:\"\\q\" -> s:\"\"" + times,
       "2: 's:\"\\q\"' is not a text: \\ starts none of \\\", \\\\, \\xhh"},
      {load + "call 1 cebstr s:\"\\x00\" -> s:\"\"" + times,
       "2: 's:\"\\x00\"' is not a text: it holds a NUL byte"},
      {load + "call 1 cebstr s:\"\xE9\" -> s:\"\"" + times,
       "2: 's:\"\\xe9\"' is not a text: a byte outside 0x20-0x7e not escaped"},
      {load + "call 1 cebstr s:\"1 -> s:\"\"" + times, "2: 's:\"1' runs on past its end"},
      {load + "call 1 cebstr s:\"1", "2: 's:\"1' is not a text: no closing quote"},
      {load + "call 1 cebstr s:\"1\"+3 -> s:\"\"" + times,
       "2: 's:\"1\"+3' is not a text: bytes left out of one shorter than a line shows"},
      {load + "call 1 ceadstr s:\"" + cut_text + "\"+5 -> s:\"0.0000000000\"" + times,
       "2: argument 1 of ceadstr is cut short (5 bytes not in the trace): the call cannot be "
       "replayed"},
      {load + "call 1 ceadstr s:\"" + cut_text + "\"+1 -> s:\"0.0000000000\"" + times,
       "2: argument 1 of ceadstr is cut short (1 byte not in the trace): the call cannot be "
       "replayed"},
      {load + "call 1 titre -> s:\"" + cut_text + "x\"" + times,
       "2: 's:\"" + cut_text.substr(0, 37) +
           "...' is not a text: more of it shown than a line "
           "shows"},
      {load + "call 1 titre -> s:\"" + std::string(1000, '\\') + "\"+1" + times,
       "2: 's:\"" + std::string(37, '\\') +
           "...' is not a text: bytes left out of one "
           "shorter than a line shows"},
      // Escaped bytes count by the characters they take: 1,600 are more
      // than a line shows, and with 1,532 of them the next byte would still
      // have fitted.
      {load + "call 1 titre -> s:\"" + std::string(1600, '\\') + "\"" + times,
       "2: 's:\"" + std::string(37, '\\') +
           "...' is not a text: more of it shown than a line "
           "shows"},
      {load + "call 1 titre -> s:\"" + std::string(1532, '\\') + "\"+1" + times,
       "2: 's:\"" + std::string(37, '\\') +
           "...' is not a text: bytes left out of one "
           "shorter than a line shows"},
      // Numbers past 64 bits are refused, not taken modulo 2^64 (to 1 here).
      {load + "call 18446744073709551617 titre -> s:\"\"" + times,
       "2: a call line starts 'call N NAME' with N from 1"},
      {load + "call 1 ea i:18446744073709551617 -> i:1" + times,
       "2: 'i:18446744073709551617' is not a 32-bit int"},
      {load + "call 1 ead i:1 -> d:1.0junk/0x3ff0000000000000" + times,
       "2: 'd:1.0junk/0x3ff0000000000000' is not a double: its decimal does not read back to its "
       "bits"},
      {load + "call 1 ead i:1 -> d:1.0/0x3ff000000000000" + times,
       "2: 'd:1.0/0x3ff000000000000' is not a double: a decimal, then /0x and 16 hex digits"},
      {load + "call 1 ead i:1 -> d:1.0/0x3ff00000000000000" + times,
       "2: 'd:1.0/0x3ff00000000000000' runs on past its end"},
      {load + "call 1 titre", "2: no ' -> ' before the result"},
      {load + "call 1 ea i:1 -> i:777" + times + " x",
       "2: no ' thread=T t=S dt=S' after the result"},
      {load + std::string("\0\0\0\n", 4) + load,
       "2: '\\x00\\x00\\x00' does not start a line of a trace (load, ready, error, call, note, "
       "unload)"},
      {load + "call 1 ea i:1 -> i:777" + times + "\ncall 1 ea i:1 -> i:777" + times,
       "3: call 1 is on line 2 already"},
      {load + "call 3 ea i:1 -> i:7" + times + "\ncall 2 ea i:1 -> i:7" + times +
           "\ncall 3 ea i:1 -> i:7" + times + "\ncall 2 ea i:1 -> i:7" + times,
       "4: call 3 is on line 2 already"},
      {load + "call 1 ea i:1 -> i:777", "2: no ' thread=T t=S dt=S' after the result"},
      {load + "call 1 ea i:1 -> i:777 thread=7 t=0.1 dt=0.000000001",
       "2: no ' thread=T t=S dt=S' after the result"},
      {load + "call 1 ea i:1 -> i:777" + times + "\ncall 1 ea i:1 -> i:777" + times,
       "3: call 1 is on line 2 already"},
      {load + "note 1 weird thing",
       "2: 'weird' is not a kind of note (overlap, channel, stack, "
       "driver)"},
      {load + "unload t=1", "2: an unload line starts 'unload calls=N'"},
  };
  for (const auto& c : cases) {
    // Each as a whole line, with its newline: a last line without one is
    // taken as cut short (below).
    const std::string text = c.text.empty() || c.text.ends_with('\n') ? c.text : c.text + "\n";
    // A fresh trace and error for every case, so that nothing left by an earlier one can make a
    // later one pass.
    trace t;
    std::string error;
    EXPECT_FALSE(parse_trace(text, t, error)) << text;
    EXPECT_EQ(error, c.error) << text;
  }
}

// A trace whose last line is cut short (a full disk, a host killed while
// the tracer wrote): the lines before it replay, the cut one is named. NUL
// bytes a tracer stopped short leaves after its last line end the trace.
TEST(trace_reader, keeps_the_lines_before_a_last_line_cut_short) {
  const std::string whole = load + "call 1 ea i:1 -> i:7" + times + "\n";
  // NULs may follow a finished line or a cut one. They count as the end of the trace in both
  // cases, so the cut line gives the same message with or without them.
  const std::string padding(4096, '\0');
  const struct {
    std::string text;
    // A last line without a newline still counts as a call if its time fields are complete; that
    // is why one case expects 2.
    std::size_t calls;
    // Empty when nothing was cut. Otherwise it names the line and wraps the fault that the same
    // line would be refused for in the middle of a trace.
    std::string cut;
  } cases[] = {
      {whole, 1, ""},
      {whole + padding, 1, ""},
      {whole + "call 2 ea i:1 -> i:7 thread=7 t=0.0000", 1,
       "3: the trace ends inside this line (no ' thread=T t=S dt=S' after the result)"},
      {whole + "call 2 ea i:1 -> i:7 thr" + padding, 1,
       "3: the trace ends inside this line (no ' thread=T t=S dt=S' after the result)"},
      {whole + "call 2 ea i:1 -> i:7" + times, 2, ""},  // whole but for its newline
      {whole + "call 2 cebstr s:\"ab", 1,
       "3: the trace ends inside this line ('s:\"ab' is not a text: no closing quote)"},
  };
  for (const auto& c : cases) {
    const trace t = parsed(c.text);
    EXPECT_EQ(t.sessions.at(0).calls.size(), c.calls) << c.text;
    EXPECT_EQ(t.cut, c.cut) << c.text;
  }
  // A double cut inside its bits, at the end of what is read: what lies
  // past the end is not read.
  const std::string past = whole + "call 2 ead i:1 -> d:1.0/0x3ff000000000000" + "0" + times;
  const trace t = parsed(std::string_view(past).substr(0, past.size() - times.size() - 1));
  EXPECT_EQ(t.sessions.at(0).calls.size(), 1u);
  EXPECT_NE(t.cut, "");
}

// Calls in any order of their numbers come out in that order.
TEST(trace_reader, orders_calls_written_in_any_order) {
  std::string text = load;
  const int count = 2000;
  for (int n = count; n >= 1; --n) {
    // 7919 shares no factor with 2000, so n * 7919 % 2000 + 1 gives every number from 1 to 2000
    // once, in scattered order: 2000 gives 1, 1999 gives 82, 1998 gives 163. A count that was a
    // multiple of 7919 would repeat numbers, and the reader refuses a repeated call.
    text += "call " + std::to_string(n * 7919 % count + 1) + " ea i:" + std::to_string(n) +
            " -> i:7" + times + "\n";
  }
  const trace t = parsed(text);
  const std::vector<traced_call>& calls = t.sessions.at(0).calls;
  // Asserted, since the loop below indexes up to count without checking.
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) EXPECT_EQ(calls[i].sequence, static_cast<std::uint64_t>(i + 1));
}

// What the tracer writes, read back and written again by the reader, is
// the same text: the reader's notation is the tracer's.
TEST(trace_notation, writes_each_value_as_the_tracer_writes_it) {
  // The ends of the range are here: 5e-324 is the smallest positive double and
  // 1.7976931348623157e308 the largest finite one. Of the two NaNs, the first is signalling and
  // the second is negative with a payload, so both sign and payload have to survive.
  std::vector<double> reals = {0.0,
                               -0.0,
                               0.1,
                               -777.0,
                               1e15,
                               1e16,
                               9.5e15,
                               1e-4,
                               1e-5,
                               5e-324,
                               1e300,
                               -1e-300,
                               123.456,
                               2.5e-5,
                               1.7976931348623157e308,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               from_bits(0x7FF4000000000001),
                               from_bits(0xFFF8000000000123)};
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(12345);
  // Random bit patterns spread over all exponents. About one in 2048 has the exponent of an
  // infinity or a NaN, so some ten of these 20,000 are NaNs with arbitrary payloads.
  for (int i = 0; i < 20000; ++i) reals.push_back(from_bits(random()));
  // Short decimals from 0.0 to 99.999, which random bits would hardly ever produce.
  for (int i = 0; i < 2000; ++i) reals.push_back(static_cast<double>(random() % 100000) / 1000);
  for (const double x : reals) {
    trace_notation::line l;
    l.add_real_value(x);
    const std::string tracer_wrote(l.view());
    // Asserted, so a fault in the notation stops at the first value instead of filling the log
    // with thousands of failures. The bits shown identify the value even if its decimal is what
    // went wrong.
    ASSERT_EQ(written_value(host::copy_result(x)), tracer_wrote) << std::hex << bits(x);
    // The way back: the tracer's text is put in as the result of a call that answers a double, and
    // must read back to the same bits.
    const trace t = parsed(load + "call 1 ead i:0 -> " + tracer_wrote + times);
    ASSERT_EQ(bits(t.sessions.at(0).calls.at(0).result.value.real), bits(x)) << tracer_wrote;
  }
  // Starts at 1 because a NUL would end the text. The counter is an int because an 8-bit one could
  // not reach 256 and the loop would not end.
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  // The empty text, one that needs every kind of escape, and one too long to show. All 255 byte
  // values take 737 characters escaped (93 plain, 2 of two characters, 160 of four) and fit; of
  // the 1500 backslashes 767 are shown and 733 counted as left out.
  for (const std::string& text : {std::string(), every_byte, std::string(1500, '\\')}) {
    trace_notation::line l;
    l.add_text_value(text.c_str());
    const std::string tracer_wrote(l.view());
    ASSERT_EQ(written_value(host::copy_result(text.c_str())), tracer_wrote);
    const trace t = parsed(load + "call 1 titre -> " + tracer_wrote + times);
    // The bytes shown, and the count of those left out.
    const traced_value& r = t.sessions.at(0).calls.at(0).result;
    // Asserted before the dereferences below: an empty text must still read as a text and not as
    // null.
    ASSERT_TRUE(r.text) << tracer_wrote;
    EXPECT_TRUE(text.starts_with(*r.text)) << tracer_wrote;
    EXPECT_EQ(r.text->size() + r.cut, text.size()) << tracer_wrote;
  }
  for (const int i : {0, -1, 777, std::numeric_limits<int>::min()}) {
    trace_notation::line l;
    l.add_integer_value(i);
    EXPECT_EQ(written_value(host::copy_result(i)), std::string(l.view()));
  }
  // A null text is written without quotes, which is what tells it from the empty text checked in
  // the loop above.
  EXPECT_EQ(written_value(host::copy_result(static_cast<const char*>(nullptr))), "s:null");
  // One byte more than a line shows, the shortest plain text that gets a "+N".
  const std::string longer(1025, 'a');
  EXPECT_EQ(written_value(host::copy_result(longer.c_str())),
            "s:\"" + std::string(1024, 'a') + "\"+1");
}

// The channel a call of an input reads, as the frame reads each form.
TEST(replay_inputs, are_read_on_the_channel_each_form_gives) {
  const struct {
    // The name and arguments without "call N"; the loop adds the number, a result and the times.
    std::string call;
    // None for a call that reads no input. The three spellings of one input share a name here:
    // stdead, eadouble and ceadstr all give "ead".
    std::optional<std::string> input;
    // Ignored when there is no input. The number is what remains after the form's own conversion:
    // "3.5" as text gives 4, the even neighbour, "$ff" is read as hexadecimal, a null text gives 0
    // and a NaN gives the lowest int.
    std::int32_t channel;
  } cases[] = {
      {"cea i:2", "ea", 2},
      {"stdead i:-1", "ead", -1},
      {"eadouble d:0.5/0x3fe0000000000000", "ead", 1},  // halves away from zero
      {"ceadstr s:\"2.5\"", "ead", 2},                  // ties to even
      {"stdeadstr s:\"3.5\"", "ead", 4},
      {"ceadstr s:null", "ead", 0},
      {"ebdouble d:nan/0x7ff8000000000000", "eb", -2147483647 - 1},
      {"cebstr s:\"$ff\"", "eb", 255},
      {"stdebstr s:\"4294967297\"", "eb", 1},  // modulo 2^32
      {"nea i:1", std::nullopt, 0},
      {"csa i:1 i:2", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // Dereferenced without a check, so the table may hold just names that are entry points.
    const entry_points::entry_point& e = *entry_points::find(c.call.substr(0, c.call.find(' ')));
    // The reader refuses a result of the wrong kind for the entry point, so a placeholder of the
    // right kind is chosen; its value plays no part in the checks below.
    const std::string result = entry_points::result_kind(e.signature) == entry_points::kind::integer
                                   ? "i:0"
                               : entry_points::result_kind(e.signature) == entry_points::kind::real
                                   ? "d:0.0/0x0000000000000000"
                                   : "s:\"\"";
    const trace t = parsed(load + "call 1 " + c.call + " -> " + result + times);
    const std::optional<input_reading> r = input_read_by(t.sessions.at(0).calls.at(0));
    ASSERT_EQ(r.has_value(), c.input.has_value()) << c.call;
    // Both are empty here, as the assertion above has shown, and there is nothing to dereference.
    if (!r) continue;
    EXPECT_EQ(r->input, *c.input) << c.call;
    EXPECT_EQ(r->channel, c.channel) << c.call;
  }
}

// An answer against the recorded one: exactly, or by kind for an input the
// description says moves.
TEST(replay_comparison, is_exact_but_for_moving_inputs_compared_by_kind) {
  // Shared by the cases below through a pointer in their options, so it has to outlive the loop.
  host::driver_description moving;
  std::string error;
  // Asserted because without these ranges the moving cases would be compared exactly and fail for
  // the wrong reason.
  ASSERT_TRUE(host::parse_description("moving ea 0-2\nmoving ead 0-2\nmoving eb 5\n", "d.check",
                                      moving, error))
      << error;
  const double inf = std::numeric_limits<double>::infinity();
  // 1029 bytes are written as 1024 and "+5", so this answer matches a recorded "+5" and differs
  // from "+4": the length counts even where the bytes are not in the trace.
  const std::string long_text(1029, 'a');
  const struct {
    std::string line;  // call N NAME ARGUMENTS -> RESULT
    host::value answer;
    // Without the description every comparison is exact. With it, the channel the call reads
    // decides: ea 1 lies in 0-2 and may answer 6 for 5, while ea 3 may not. For ceadstr, "2.5"
    // reads channel 2 and moves, but "3.5" reads channel 4 and is held to the exact text.
    bool with_description;
    // None when the answer is accepted. By kind, an infinity does not pass for a finite number,
    // nor a null for a text, in either direction. Exact comparison of doubles goes by bits, so
    // -0.0 differs from 0.0 and two NaNs with different payloads differ too.
    std::optional<std::string> reported;
  } cases[] = {
      {"ea i:1 -> i:5", 5, false, std::nullopt},
      {"ea i:1 -> i:5", 6, false, "i:6, the trace has i:5"},
      {"ea i:1 -> i:5", 6, true, std::nullopt},
      {"ea i:3 -> i:5", 6, true, "i:6, the trace has i:5"},
      {"ead i:1 -> d:5.0/0x4014000000000000", 6.5, true, std::nullopt},
      {"ead i:1 -> d:5.0/0x4014000000000000", inf, true,
       "d:inf/0x7ff0000000000000, the trace has d:5.0/0x4014000000000000 (a moving input, "
       "compared by kind)"},
      {"stdeadouble d:0.5/0x3fe0000000000000 -> d:5.0/0x4014000000000000", 7.0, true, std::nullopt},
      {"ceadstr s:\"2.5\" -> s:\"5.0000000000\"", "6.0000000000", true, std::nullopt},
      {"ceadstr s:\"2.5\" -> s:\"5.0000000000\"", static_cast<const char*>(nullptr), true,
       "s:null, the trace has s:\"5.0000000000\" (a moving input, compared by kind)"},
      {"ceadstr s:\"3.5\" -> s:\"5.0000000000\"", "6.0000000000", true,
       "s:\"6.0000000000\", the trace has s:\"5.0000000000\""},
      {"cebstr s:\"$5\" -> s:\"1.0000000000\"", "0.0000000000", true, std::nullopt},
      {"eadouble d:3.0/0x4008000000000000 -> d:0.0/0x0000000000000000", -0.0, false,
       "d:-0.0/0x8000000000000000, the trace has d:0.0/0x0000000000000000"},
      {"rsad i:1 -> d:nan/0x7ff8000000000001", from_bits(0x7FF8000000000000), false,
       "d:nan/0x7ff8000000000000, the trace has d:nan/0x7ff8000000000001"},
      {"rsad i:1 -> d:nan/0x7ff8000000000001", from_bits(0x7FF8000000000001), false, std::nullopt},
      {"nea i:1 -> s:\"\"", "x", true, "s:\"x\", the trace has s:\"\""},
      {"titre -> s:\"\"", static_cast<const char*>(nullptr), false, "s:null, the trace has s:\"\""},
      {"titre -> s:null", static_cast<const char*>(nullptr), false, std::nullopt},
      {"titre -> s:null", "x", false, "s:\"x\", the trace has s:null"},
      {"titre -> s:null", "", false, "s:\"\", the trace has s:null"},
      {"ceadstr s:\"2.5\" -> s:null", "6.0000000000", true,
       "s:\"6.0000000000\", the trace has s:null (a moving input, compared by kind)"},
      {"titre -> s:\"" + std::string(1024, 'a') + "\"+5", long_text.c_str(), false, std::nullopt},
      {"titre -> s:\"" + std::string(1024, 'a') + "\"+4", long_text.c_str(), false,
       "s:\"" + std::string(1024, 'a') + "\"+5, the trace has s:\"" + std::string(1024, 'a') +
           "\"+4"},
  };
  for (const auto& c : cases) {
    const trace t = parsed(load + "call 1 " + c.line + times);
    // A null description is how a comparison without moving inputs is asked for.
    const replay_options options{c.with_description ? &moving : nullptr, false};
    EXPECT_EQ(difference(t.sessions.at(0).calls.at(0), host::copy_result(c.answer), options),
              c.reported)
        << c.line << (c.with_description ? " with the description" : "");
  }
}

}  // namespace
}  // namespace systemepc::probe
