// Texts and numbers as the probe reads and writes them: Windows-1252 to
// UTF-8, strict argument parsing, locale-independent number writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace systemepc::probe {

// Windows-1252 bytes as UTF-8; the five unassigned bytes become U+FFFD.
std::string utf8_from_cp1252(std::string_view text);

// Optional sign and decimal digits only, within the 32-bit range.
std::optional<int> parse_int(std::string_view text);
// A decimal or exponent form, or inf, infinity, nan (any case, with a sign);
// the whole text, nothing around it; out of the double range is refused.
std::optional<double> parse_double(std::string_view text);

// The shortest text that reads back as the same double: -777, 0.1, inf, nan.
std::string write_double(double value);
// How the text forms write a real: single precision, ten decimals, and
// +Infinity, -Infinity, NaN, and a positive zero for either zero.
std::string write_text_form_real(double value);

}  // namespace systemepc::probe
