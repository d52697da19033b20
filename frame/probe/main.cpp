// systemepc-probe: loads a driver of this interface at run time and shows,
// watches, calls or checks it.
//
//   systemepc-probe [LIBRARY]                  title, detail and channel tables
//   systemepc-probe [LIBRARY] --watch          inputs redrawn twice a second until Ctrl-C
//   systemepc-probe [LIBRARY] --call NAME ARG...   one entry point, result on stdout
//   systemepc-probe [LIBRARY] --check [--description FILE | --no-description]
//                                              conformance pass, exit 1 on any failure
//   systemepc-probe --replay TRACE [LIBRARY] [--description FILE | --no-description]
//                   [--calibration]            the trace's calls made again, exit 1 on
//                                              any answer that differs (replay.h)
//
// LIBRARY defaults to the driver built beside the probe, else the file of
// that name the system's library search finds. --call arguments are typed
// by the entry point's signature: integers in decimal (32-bit), reals as
// decimal or exponent forms or inf / nan, texts as given (Windows-1252
// bytes), and --null for a null text pointer. --check follows the driver's
// description (host/description.h): FILE, else <stem>.check beside the
// library, else none, the safe reading; --replay learns from it which
// inputs move. Bad input (a file that does not load, a library without the
// interface, an unknown name, a wrong argument count, an argument that does
// not parse, a malformed description, a trace with a line that is not the
// tracer's) gives one line on stderr and exit status 2.
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "calls.h"
#include "entry_points/table.h"
#include "host/description.h"
#include "os.h"
#include "replay.h"
#include "report.h"
#include "text.h"
#include "trace.h"

namespace systemepc::probe {
namespace {

constexpr int bad_input = 2;

struct usage_error {
  std::string message;
};

enum class mode { report, watch, check, call, replay };

struct options {
  mode run = mode::report;
  std::optional<std::string> library;
  std::string name;
  std::vector<std::string> call_arguments;
  std::optional<std::string> description;  // --description FILE
  bool no_description = false;
  std::string trace;         // --replay TRACE
  bool calibration = false;  // --calibration
};

// The usage --help prints: one line per option (its name and arguments,
// then what it does), checked against the manual page and docs/probe.md.
const char* const usage =
    "usage: systemepc-probe [LIBRARY] [--watch | --check [DESCRIPTION] | --call NAME [ARG...]]\n"
    "       systemepc-probe --replay TRACE [LIBRARY] [DESCRIPTION] [--calibration]\n"
    "       systemepc-probe --help\n"
    "  LIBRARY                the driver to load (default: the one beside the probe, else\n"
    "                         the one the system's library search finds)\n"
    "  --watch                redraw the inputs twice a second until Ctrl-C\n"
    "  --check                run the conformance pass; exit 1 if any check fails\n"
    "  --call NAME [ARG...]   call one entry point; integer, real and text arguments,\n"
    "                         --null for a null text; the result on standard output\n"
    "  --replay TRACE         make the calls of a trace of the tracer again, in order,\n"
    "                         and report each answer that differs; exit 1 if any does.\n"
    "                         The answers of inputs the description says move are\n"
    "                         compared by kind; without one every answer exactly\n"
    "  --calibration          with --replay: the calibration requests too (they may\n"
    "                         wait for a user)\n"
    "  --help, -h             print this and exit\n"
    "DESCRIPTION, what --check and --replay must know of the instrument:\n"
    "  --description FILE     read it from FILE (default: <stem>.check beside LIBRARY,\n"
    "                         mydriver.check beside libmydriver.so or mydriver.dll)\n"
    "  --no-description       take the safe reading, as without a file: no input known\n"
    "                         to move, no output set, calibration not called\n"
    "  A description is lines of words; # starts a comment:\n"
    "    moving ea|ead|eb CHANNELS   inputs whose answer may change between readings\n"
    "    set sa|sad|sb CHANNELS      outputs the check may set\n"
    "    never sa|sad|sb CHANNELS    outputs it must never touch (wins over set)\n"
    "    calibration returns         calibration returns at once: it may be called\n"
    "  CHANNELS: one or more of an int (-1, 7), a range a-b (0-3, -5--1) or all;\n"
    "  each operation covers its c and std twins and its double and text forms.\n"
    "exit status 2 for bad input (unloadable library, unknown name, bad arguments,\n"
    "a malformed description, a trace with a broken line)\n";

options parse_options(int argc, char** argv) {
  options o;
  bool mode_given = false;
  auto set_mode = [&](mode m, std::string_view flag) {
    if (mode_given)
      throw usage_error{"only one of --watch, --check, --call, --replay may be given (" +
                        std::string(flag) + ")"};
    mode_given = true;
    o.run = m;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--watch") {
      set_mode(mode::watch, a);
    } else if (a == "--check") {
      set_mode(mode::check, a);
    } else if (a == "--description") {
      if (o.description || o.no_description)
        throw usage_error{"only one of --description, --no-description may be given"};
      if (i + 1 >= argc) throw usage_error{"--description needs a file"};
      o.description = argv[++i];
    } else if (a == "--no-description") {
      if (o.description || o.no_description)
        throw usage_error{"only one of --description, --no-description may be given"};
      o.no_description = true;
    } else if (a == "--replay") {
      set_mode(mode::replay, a);
      if (i + 1 >= argc) throw usage_error{"--replay needs a trace"};
      o.trace = argv[++i];
    } else if (a == "--calibration") {
      o.calibration = true;
    } else if (a == "--call") {
      set_mode(mode::call, a);
      if (i + 1 >= argc) throw usage_error{"--call needs the name of an entry point"};
      o.name = argv[i + 1];
      for (int j = i + 2; j < argc; ++j) o.call_arguments.emplace_back(argv[j]);
      break;  // everything after the name belongs to the call
    } else if (a.size() > 1 && a.front() == '-') {
      throw usage_error{"unknown option '" + std::string(a) + "'"};
    } else if (o.library) {
      throw usage_error{"more than one library given ('" + *o.library + "', '" + std::string(a) +
                        "')"};
    } else {
      o.library = std::string(a);
    }
  }
  if ((o.description || o.no_description) && o.run != mode::check && o.run != mode::replay)
    throw usage_error{std::string(o.description ? "--description" : "--no-description") +
                      " goes with --check or --replay"};
  if (o.calibration && o.run != mode::replay) throw usage_error{"--calibration goes with --replay"};
  return o;
}

const char* kind_name(entry_points::kind k) {
  switch (k) {
    case entry_points::kind::integer:
      return "integer";
    case entry_points::kind::real:
      return "real";
    case entry_points::kind::text:
      return "text";
  }
  return "?";
}

// The --call arguments typed by the signature; texts point into options.
std::vector<value> parse_call_arguments(const options& o, const entry_points::entry_point& e) {
  const entry_points::parameter_list p = entry_points::parameters(e.signature);
  if (static_cast<int>(o.call_arguments.size()) != p.count) {
    std::string types;
    for (int i = 0; i < p.count; ++i)
      types += (i > 0 ? ", " : "") + std::string(kind_name(p.kinds[static_cast<std::size_t>(i)]));
    throw usage_error{"'" + o.name + "' takes " + std::to_string(p.count) +
                      (p.count == 1 ? " argument" : " arguments") +
                      (types.empty() ? "" : " (" + types + ")") + ", " +
                      std::to_string(o.call_arguments.size()) + " given"};
  }
  std::vector<value> values;
  for (int i = 0; i < p.count; ++i) {
    const std::string& text = o.call_arguments[static_cast<std::size_t>(i)];
    const entry_points::kind k = p.kinds[static_cast<std::size_t>(i)];
    const std::string where =
        "'" + o.name + "' argument " + std::to_string(i + 1) + " '" + text + "'";
    if (k == entry_points::kind::integer) {
      const std::optional<int> v = parse_int(text);
      if (!v) throw usage_error{where + " is not a 32-bit decimal integer"};
      values.emplace_back(*v);
    } else if (k == entry_points::kind::real) {
      const std::optional<double> v = parse_double(text);
      if (!v) throw usage_error{where + " is not a real number"};
      values.emplace_back(*v);
    } else {
      values.emplace_back(text == "--null" ? nullptr : text.c_str());
    }
  }
  return values;
}

// Loader messages on one line.
std::string one_line(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

// The description --check and --replay follow: the file --description
// names, else the one beside the library, read into description; none when
// --no-description says so or, unnamed, it is not there (none then says
// which, "none (...)"). A file that cannot be read stops the run.
struct chosen_description {
  std::string file;
  std::string none;  // empty when the file was read
};

chosen_description read_chosen_description(const options& o, const driver& d,
                                           const std::string& path,
                                           host::driver_description& description) {
  chosen_description chosen;
  chosen.file = o.description.value_or(host::description_path(loaded_file(d.library(), path)));
  std::string error;
  if (o.no_description) {
    chosen.none = "none (--no-description)";
  } else if (!o.description && !host::description_present(chosen.file)) {
    chosen.none = "none (no " + chosen.file + ")";
  } else if (!host::read_description(chosen.file, description, error)) {
    throw usage_error{one_line(error)};
  }
  return chosen;
}

int run(int argc, char** argv) {
  const options o = parse_options(argc, argv);
  std::vector<value> call_values;
  const entry_points::entry_point* entry = nullptr;
  if (o.run == mode::call) {
    entry = entry_points::find(o.name);
    if (entry == nullptr) throw usage_error{"unknown entry point '" + o.name + "'"};
    call_values = parse_call_arguments(o, *entry);
  }
  trace replayed;
  std::string trace_error;
  if (o.run == mode::replay && !read_trace(o.trace, replayed, trace_error))
    throw usage_error{one_line(trace_error)};

  const std::string path = o.library.value_or(default_library_path());
  driver d;
  if (!d.open(path)) {
    // Without a LIBRARY the probe looked in two places: say both.
    throw usage_error{"cannot load '" + path + "': " + one_line(d.error()) +
                      (o.library
                           ? ""
                           : std::string("; no LIBRARY given, and ") + SYSTEMEPC_PROBE_DRIVER_FILE +
                                 " is neither beside the probe nor found by the system's"
                                 " library search")};
  }
  if (d.resolved_count() == 0) {
    throw usage_error{
        "'" + path +
        "' is not a driver of this interface: none of its 99 entry points is exported"};
  }

  console_session console;
  switch (o.run) {
    case mode::check: {
      host::driver_description description;
      const chosen_description chosen = read_chosen_description(o, d, path, description);
      const std::string source = chosen.none.empty()
                                     ? chosen.file
                                     : chosen.none + ": no output set, calibration not called";
      return run_check(d, description, source);
    }
    case mode::replay: {
      host::driver_description description;
      const chosen_description chosen = read_chosen_description(o, d, path, description);
      const std::string source = chosen.none.empty()
                                     ? chosen.file + ": the inputs it says move compared by kind"
                                     : chosen.none + ": every answer compared exactly";
      const replay_options replay{chosen.none.empty() ? &description : nullptr, o.calibration};
      try {
        return run_replay(d, path, replayed, replay, source);
      } catch (const std::runtime_error& e) {
        throw usage_error{one_line(e.what())};  // the driver did not load again
      }
    }
    case mode::call: {
      if (!d.has(entry->name)) throw usage_error{"'" + path + "' does not export '" + o.name + "'"};
      const copied_result r = copy_result(d.call_measured(entry->name, call_values).result);
      const std::string line = show(r) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
      return 0;
    }
    case mode::report:
    case mode::watch:
      for (std::string_view n : report_entry_points()) {
        if (!d.has(n))
          throw usage_error{"'" + path + "' does not export '" + std::string(n) +
                            "', which the tables need"};
      }
      if (o.run == mode::watch) {
        watch_inputs(d, console);
      } else {
        print_report(d);
      }
      return 0;
  }
  return 0;
}

}  // namespace
}  // namespace systemepc::probe

int main(int argc, char** argv) {
  using systemepc::probe::usage_error;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(systemepc::probe::usage, stdout);
    return 0;
  }
  try {
    return systemepc::probe::run(argc, argv);
  } catch (const usage_error& e) {
    std::fprintf(stderr, "systemepc-probe: %s\n", e.message.c_str());
    return systemepc::probe::bad_input;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "systemepc-probe: internal error: %s\n", e.what());
    return systemepc::probe::bad_input;
  }
}
