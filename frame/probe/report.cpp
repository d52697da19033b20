/*
 * Lists the driver's channels by their names, reads their values and lays both out as text tables.
 * enumerate finds the rows, table_lines reads the values and formats them, and print_report and
 * watch_inputs write the lines out. Names are asked for once per table, values each time its lines
 * are built, so watching repeats only the value reads. The kinds array drives the tables, their
 * order and the list of entry points a driver must export.
 */
#include "report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "text.h"

namespace systemepc::probe {

namespace {

// Channels are found by asking names until the empty text, at most this many.
constexpr int channel_cap = 64;

struct channel_kind {
  const char* title;
  const char* name_operation;
  const char* value_operation;
  // Selects the tables that watch_inputs shows.
  bool input;
};

constexpr channel_kind kinds[] = {
    {"analog inputs, integer form (nea, ea)", "nea", "ea", true},
    {"analog inputs, real form (nead, ead)", "nead", "ead", true},
    {"binary inputs (neb, eb)", "neb", "eb", true},
    {"analog outputs, integer form (nsa, rsa)", "nsa", "rsa", false},
    {"analog outputs, real form (nsad, rsad)", "nsad", "rsad", false},
    {"binary outputs (nsb, rsb)", "nsb", "rsb", false},
};

struct channel_row {
  int channel;
  std::string name;  // Windows-1252, or "(null)" for a null name
};

struct channel_table {
  // Points into the static kinds array, so a table may be kept or moved freely.
  const channel_kind* kind;
  std::vector<channel_row> rows;
  bool capped = false;
};

void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

std::string text_or_null(const char* t) { return t != nullptr ? std::string(t) : "(null)"; }

// Asks for names from channel 0 up. Names "A", "B", "" give two rows, the empty one being the end
// mark and not a row. A null name is kept as a row, then ends the search.
channel_table enumerate(const driver& d, const channel_kind& kind) {
  channel_table table{&kind, {}};
  for (int channel = 0;; ++channel) {
    // Reached after channels 0 to 63 all had names. Channel 64 is not asked, so a driver with
    // exactly 64 channels is also marked capped.
    if (channel == channel_cap) {
      table.capped = true;
      break;
    }
    const char* name = call_text(d, kind.name_operation, {channel});
    if (name != nullptr && *name == '\0') break;
    table.rows.push_back({channel, text_or_null(name)});
    if (name == nullptr) break;  // cannot tell where the names end
  }
  return table;
}

std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string right(const std::string& s, std::size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// The lines of one table with the values read now; names are padded in
// Windows-1252 characters, then converted.
std::vector<std::string> table_lines(const driver& d, const channel_table& table) {
  // Four is the length of the heading "name", so the column is at least that wide.
  std::size_t width = 4;
  for (const channel_row& row : table.rows) width = std::max(width, row.name.size());
  std::vector<std::string> lines;
  lines.push_back(table.kind->title);
  lines.push_back("  channel  " + pad("name", width) + "  " + table.kind->value_operation);
  for (const channel_row& row : table.rows) {
    const copied_result v = copy_result(call(d, table.kind->value_operation, {row.channel}));
    // Padding must precede conversion: one Windows-1252 byte is one character but can become
    // several UTF-8 bytes, which would shift the columns. The 7 is the length of the heading
    // "channel".
    lines.push_back("  " + right(std::to_string(row.channel), 7) + "  " +
                    utf8_from_cp1252(pad(row.name, width)) + "  " + show(v));
  }
  if (table.rows.empty()) lines.push_back("  (no channel)");
  if (table.capped)
    lines.push_back("  (names did not end within " + std::to_string(channel_cap) + " channels)");
  return lines;
}

void print_identification(const driver& d) {
  put(utf8_from_cp1252(text_or_null(call_text(d, "titre", {}))) + "\n");
  put(utf8_from_cp1252(text_or_null(call_text(d, "detail", {}))) + "\n");
}

}  // namespace

const std::vector<std::string_view>& report_entry_points() {
  // Built once, on the first call. The views refer to string literals, so they stay valid.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n{"titre", "detail"};
    for (const channel_kind& k : kinds) {
      n.push_back(k.name_operation);
      n.push_back(k.value_operation);
    }
    return n;
  }();
  return names;
}

void print_report(const driver& d) {
  print_identification(d);
  for (const channel_kind& kind : kinds) {
    put("\n");
    for (const std::string& line : table_lines(d, enumerate(d, kind))) put(line + "\n");
  }
  std::fflush(stdout);
}

void watch_inputs(const driver& d, console_session& console) {
  // Installed before the driver is first asked, so Ctrl-C during the listing is noted and the loop
  // below ends at its first test.
  interrupt_catcher catcher;
  console.enable_cursor_control();
  std::vector<channel_table> tables;
  for (const channel_kind& kind : kinds) {
    if (kind.input) tables.push_back(enumerate(d, kind));
  }
  print_identification(d);
  put("\x1b[?25l");  // cursor hidden while redrawing
  std::size_t drawn = 0;
  while (!interrupt_catcher::interrupted()) {
    std::vector<std::string> lines;
    for (const channel_table& table : tables) {
      lines.push_back("");
      for (std::string& line : table_lines(d, table)) lines.push_back(std::move(line));
    }
    // Moves up by the number of lines last written. Skipped on the first pass, where it would
    // climb over the title and detail.
    if (drawn > 0) put("\x1b[" + std::to_string(drawn) + "F");  // back to the first line drawn
    // Each line is erased first, so a shorter value leaves no old characters behind.
    for (const std::string& line : lines) put("\x1b[2K" + line + "\n");
    drawn = lines.size();
    std::fflush(stdout);
    // Half a second in ten slices of 50 ms, so an interrupt is noticed within about one slice.
    for (int slice = 0; slice < 10 && !interrupt_catcher::interrupted(); ++slice) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  put("\x1b[?25h");  // the cursor back, as the terminal was
  std::fflush(stdout);
}

}  // namespace systemepc::probe
