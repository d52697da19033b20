#include "replay.h"

#include <bit>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "entry_points/reach.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

namespace systemepc::probe {

namespace {

void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

// An exponent field of all ones marks an infinity or a NaN. The mask drops the sign, so both
// infinities count as not finite.
bool finite(double x) {
  return (std::bit_cast<std::uint64_t>(x) & 0x7FF0000000000000) != 0x7FF0000000000000;
}

std::string count_of(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::optional<input_reading> input_read_by(const traced_call& call) {
  using entry_points::rounding;
  const entry_points::reach reach = entry_points::reach_of(*call.entry);
  if (!entry_points::is_input(reach.operation)) return std::nullopt;
  input_reading r;
  r.input = entry_points::name(reach.operation);
  const traced_value& first = call.arguments.at(0);
  const char* text = first.text ? first.text->c_str() : nullptr;
  switch (reach.channel) {
    case rounding::as_given:
      r.channel = first.value.integer;
      break;
    case rounding::channel:
      r.channel = textnum::round_channel(first.value.real);
      break;
    case rounding::text_real_channel:
      r.channel = textnum::read_real_channel(text);
      break;
    case rounding::text_integer:
      r.channel = textnum::read_integer32(text);
      break;
    default:
      break;
  }
  return r;
}

std::optional<std::string> difference(const traced_call& call, const host::copied_result& answer,
                                      const replay_options& options) {
  const std::optional<input_reading> reading = input_read_by(call);
  const bool moving = options.description != nullptr && reading.has_value() &&
                      options.description->moves(reading->input, reading->channel);
  const traced_value& recorded = call.result;
  bool same = false;
  if (const auto* i = std::get_if<int>(&answer.raw)) {
    same = moving || *i == recorded.value.integer;
  } else if (const auto* d = std::get_if<double>(&answer.raw)) {
    same = moving ? finite(*d) == finite(recorded.value.real)
                  : std::bit_cast<std::uint64_t>(*d) ==
                        std::bit_cast<std::uint64_t>(recorded.value.real);
  } else if (!recorded.text || !answer.text) {
    same = !recorded.text && !answer.text;
  } else if (moving) {
    same = true;
  } else if (recorded.cut > 0) {
    // Only the first bytes are in the trace, and how many there were.
    same = answer.text->size() == recorded.text->size() + recorded.cut &&
           answer.text->starts_with(*recorded.text);
  } else {
    same = *answer.text == *recorded.text;
  }
  if (same) return std::nullopt;
  return written_value(answer) + ", the trace has " + recorded.written +
         (moving ? " (a moving input, compared by kind)" : "");
}

int run_replay(host::driver& d, const std::string& path, const trace& t,
               const replay_options& options, const std::string& description_source) {
  put("description: " + description_source + "\n");
  std::size_t replayed = 0, differing = 0, left_out = 0;
  for (std::size_t s = 0; s < t.sessions.size(); ++s) {
    // Each session had the driver loaded afresh, with none of the state
    // that the calls before left.
    if (s > 0 && !d.open(path))
      throw std::runtime_error("cannot load '" + path + "' again: " + d.error());
    for (const traced_call& call : t.sessions[s].calls) {
      const entry_points::entry_point& e = *call.entry;
      if (e.stem == "calibration" && !options.calibration) {
        ++left_out;
        continue;
      }
      ++replayed;
      const std::string where = "line " + std::to_string(call.line) + ": " + call.written;
      if (!d.has(e.name)) {
        ++differing;
        put(where + ": the driver does not export " + std::string(e.name) + "\n");
        continue;
      }
      std::vector<host::value> arguments;
      for (const traced_value& a : call.arguments) arguments.push_back(a.argument());
      const host::copied_result answer =
          host::copy_result(d.call_measured(e.name, arguments).result);
      if (const std::optional<std::string> why = difference(call, answer, options)) {
        ++differing;
        put(where + " -> " + *why + "\n");
      }
    }
  }
  if (!t.cut.empty()) put("line " + t.cut + ": not replayed\n");
  std::string summary = count_of(replayed, "call", "calls") + " replayed, " +
                        std::to_string(differing) + (differing == 1 ? " differs" : " differ");
  if (!t.cut.empty()) summary += ", the last line cut short";
  if (left_out > 0) {
    summary += ", " + count_of(left_out, "calibration request", "calibration requests") +
               " not replayed (--calibration replays them)";
  }
  put(summary + "\n");
  std::fflush(stdout);
  return differing == 0 ? 0 : 1;
}

}  // namespace systemepc::probe
