// --replay: the calls of a trace made again, in the same order, against a
// driver, and every answer that differs from the recorded one reported.
//
// Each session of the trace (from a load line on) is replayed against the
// driver loaded afresh, as the traced host had it; its calls in the order of
// their numbers (the order they started), whatever order their lines are in.
// Arguments are passed as recorded: a text as its bytes, so that a result
// string the host passed back in is passed as the text it held. Answers are
// compared exactly: ints by value, doubles by their 64 bits (-0.0 differs
// from 0.0, a NaN from a NaN of another payload or sign), texts byte for
// byte, a null text only with a null one. The answers of inputs that the
// driver's description declares moving (ea, ead, eb on some channels, with
// their forms and twins) are compared by kind: any int; a double finite
// where the recorded one is and not where it is not; a text null where the
// recorded one is, and not where it is not. Calibration requests are left
// out unless asked for: they may show a box and wait for a user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/description.h"
#include "host/driver.h"
#include "host/value.h"
#include "trace.h"

namespace systemepc::probe {

struct replay_options {
  // Which inputs move; null: none, every answer compared exactly.
  const host::driver_description* description = nullptr;
  bool calibration = false;  // replay the calibration requests too
};

// The input operation ("ea", "ead", "eb") and channel a call reads, when it
// is a call of an input: the channel as the frame reads it from each form.
struct input_reading {
  std::string_view input;
  std::int32_t channel = 0;
};
std::optional<input_reading> input_read_by(const traced_call& call);

// Why the driver's answer is not the recorded one ("the trace has ..."), or
// nothing when it is the same.
std::optional<std::string> difference(const traced_call& call, const host::copied_result& answer,
                                      const replay_options& options);

// Replays the trace against the driver d, loaded from path (loaded again for
// every session after the first), writing each call whose answer differs
// and a summary on standard output. 0 when nothing differs, 1 otherwise;
// throws std::runtime_error when the driver cannot be loaded again.
int run_replay(host::driver& d, const std::string& path, const trace& t,
               const replay_options& options, const std::string& description_source);

}  // namespace systemepc::probe
