/*
 * Answers a call when there is no driver entry point to forward it to: exports.cpp picks one of
 * these functions by stem and form and passes it the host's own arguments. Channels are ignored
 * throughout, so an answer depends at most on the value passed. The text setters of sa and sb
 * share one static buffer, so a pointer returned by either shows the newer text after the next
 * such call.
 */
#include "tracer/fallback.h"

#include <cstdint>

#include "core/core.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

namespace systemepc::tracer::fallback {

namespace {

constexpr const char* empty = "";
// The frame writes an int result of a text form as a real (eb) or an
// integer (sb), a real one with ten decimals.
constexpr const char* undefined_real_text = "-777.0000000000";
constexpr const char* zero_text = "0.0000000000";

// The one result string of the texts made here.
char result[textnum::real_text_max + 1];

}  // namespace

// The literals cannot follow a change in core, so the build stops when one of these values moves.
static_assert(core::undefined_analog == 777 && core::undefined_real == -777.0 &&
                  core::undefined_binary == 0,
              "the texts above are those of the undefined-channel values");

int ea::integer(int) noexcept { return core::undefined_analog; }
double ea::real(int) noexcept { return core::undefined_real; }
double ea::double_(double) noexcept { return core::undefined_real; }
const char* ea::text(const char*) noexcept { return undefined_real_text; }

int eb::integer(int) noexcept { return core::undefined_binary; }
double eb::double_(double) noexcept { return core::undefined_binary; }
const char* eb::text(const char*) noexcept { return zero_text; }

int sa::integer(int, int value) noexcept { return value; }
double sa::real(int, double value) noexcept { return value; }
double sa::double_(double, double value) noexcept { return value; }
// The text is parsed and written anew, not echoed: "21.5" is answered as "21.5000000000".
const char* sa::text(const char*, const char* value) noexcept {
  textnum::write_real(textnum::read_real(value), result);
  return result;
}

int sb::integer(int, int value) noexcept { return value; }
// Channel rounding makes the value whole, whereas sa::double_ returns its value untouched.
double sb::double_(double, double value) noexcept { return textnum::round_channel(value); }
const char* sb::text(const char*, const char* value) noexcept {
  textnum::write_integer(textnum::read_integer32(value), result);
  return result;
}

int rsa::integer(int) noexcept { return 0; }
double rsa::real(int) noexcept { return 0.0; }
double rsa::double_(double) noexcept { return 0.0; }

int rsb::integer(int) noexcept { return 0; }
double rsb::double_(double) noexcept { return 0.0; }

// nea, neb, nsa and nsb inherit these four, so a change here alters the answers of all of them.
const char* names::integer(int) noexcept { return empty; }
const char* names::real(int) noexcept { return empty; }
const char* names::double_(double) noexcept { return empty; }
const char* names::text(const char*) noexcept { return empty; }

const char* titre::integer() noexcept { return empty; }
const char* detail::integer() noexcept { return empty; }
const char* calibration::integer(const char*) noexcept { return empty; }

}  // namespace systemepc::tracer::fallback
