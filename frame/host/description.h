// What a driver tells the conformance check (and a trace replayer) about
// its instrument, read from a small text file its project keeps beside the
// library, <library stem>.check (systemepc.check beside libsystemepc.so or
// systemepc.dll):
//
//   # comments run to the end of the line; blank lines are ignored
//   moving ea 0-2        inputs whose answer may change between two readings
//   set sa all           outputs the check may set
//   never sa 0           outputs it must never touch (wins over set)
//   calibration returns  calibration returns at once: the check may call it
//
// moving takes an input operation (ea, ead, eb), set and never an output
// operation (sa, sad, sb: the binary-output set); each covers its c and std
// twins and its double and text forms (ceadstr reads ead's channels,
// sbdouble sets sb's). Channels: one or more of a decimal int (-1, 7), a
// range a-b with a <= b (-5--1), or all.
//
// An empty description is the safe reading: no input known to move, no
// output the check may set, calibration never called.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace systemepc::host {

// Inclusive.
struct channel_range {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

class driver_description {
 public:
  // Whether the answer of input operation "ea", "ead" or "eb" may change between two readings.
  bool moves(std::string_view input, std::int32_t channel) const;
  // Whether the check may set output operation "sa", "sad" or "sb" on this channel.
  bool may_set(std::string_view output, std::int32_t channel) const;
  // Whether calibration returns at once.
  bool calibration_returns() const { return calibration_returns_; }

  // The channel of an output the check may set nearest to preferred (the
  // lower of two as near), if it may set any.
  std::optional<std::int32_t> settable_channel(std::string_view output,
                                               std::int32_t preferred) const;

  // What a line of the file adds; an operation of the wrong kind is ignored.
  void add_moving(std::string_view input, channel_range channels);
  void add_set(std::string_view output, channel_range channels);
  void add_never(std::string_view output, channel_range channels);
  void set_calibration_returns() { calibration_returns_ = true; }

  // The operations, in the order the lists above give them.
  static constexpr std::array<std::string_view, 3> inputs = {"ea", "ead", "eb"};
  static constexpr std::array<std::string_view, 3> outputs = {"sa", "sad", "sb"};

 private:
  using ranges = std::vector<channel_range>;
  std::array<ranges, 3> moving_;
  std::array<ranges, 3> set_;
  std::array<ranges, 3> never_;
  bool calibration_returns_ = false;
};

// The description in the text; false, and "FILE:LINE: fault" in error (file
// being the name given), when a line is malformed: an unknown word, an
// unknown operation, a bad channel or range, a word missing or one too many.
bool parse_description(std::string_view text, const std::string& file, driver_description& out,
                       std::string& error);

// The description in the file; false, and "FILE:LINE: fault" in error, when it is malformed
// or cannot be read.
bool read_description(const std::string& path, driver_description& out, std::string& error);

// Whether there is a file at path to read (one that cannot be read counts:
// reading it says why).
bool description_present(const std::string& path);

// Where a library's description is: <stem>.check in the library's folder,
// the stem being its file name without the platform's prefix and extension
// (libNAME.so and libNAME.so.1 on Linux, NAME.dll on Windows). One
// implementation per OS (<os>/description_path.cpp).
std::string description_path(const std::string& library_path);

}  // namespace systemepc::host
