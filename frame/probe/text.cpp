/*
 * Converts between the probe's text and its numbers: strict parsers for command-line arguments,
 * writers for results, and Windows-1252 to UTF-8 for display. The parsers take the whole text or
 * return nothing, so a caller gets no half-read number.
 */
#include "text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "textnum/cp1252.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

namespace systemepc::probe {

namespace {

// Folds only a, and only ASCII letters, so b must be given in lower case.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}
}  // namespace

std::string utf8_from_cp1252(std::string_view text) {
  // Sized for the worst case of every byte, then cut to what was written.
  std::string out(text.size() * textnum::utf8_max_per_byte, '\0');
  char* const end = textnum::write_utf8(text, out.data(), textnum::undefined_byte::replacement);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

std::optional<int> parse_int(std::string_view text) {
  // from_chars does not accept a leading plus, so one is removed here; "+" alone and "++5" are
  // refused below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // Refuses 2147483648 as out of range and "12x" because reading stops at the x.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_double(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    // The sign is kept apart and applied last, so "-0" gives -0.0 and "-inf" works too.
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  if (equal_ignoring_case(text, "inf") || equal_ignoring_case(text, "infinity")) {
    value = INFINITY;
  } else if (equal_ignoring_case(text, "nan")) {
    value = NAN;
  } else {
    // Digits or a point must come first: from_chars alone would also take
    // "nan(...)" and would leave a second sign to us.
    if (!((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return std::nullopt;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  }
  return negative ? -value : value;
}

std::string write_double(double value) {
  std::array<char, 64> buffer{};
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 gives "0.1".
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

std::string write_text_form_real(double value) {
  // Passes through narrow first, unlike write_double, which writes the double as it is.
  char text[textnum::real_text_max + 1];
  return std::string(text, textnum::write_real(textnum::narrow(value), text));
}

}  // namespace systemepc::probe
