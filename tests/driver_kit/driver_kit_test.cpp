// scripts/new-driver and the projects it writes: bad input is refused with
// one line and nothing written; a project as generated builds for Linux and
// 32-bit Windows, passes the probe's conformance pass on both, exports
// exactly the listed names and imports nothing of systemepc's own load
// steps; a project with one channel filled in shows it through the probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "entry_points/table.h"
#include "elf_file.h"
#include "pe_exports.h"
#include "temporary_folder.h"

namespace systemepc::testing {
namespace {

namespace fs = std::filesystem;

const fs::path checkout = SYSTEMEPC_CHECKOUT;
const std::string new_driver = (checkout / "scripts" / "new-driver").string();

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What a command printed, for a failure message.
std::string shown(const command_result& r) {
  return "exit status " + std::to_string(r.status) + "\n--- stdout ---\n" + r.out +
         "\n--- stderr ---\n" + r.err;
}

// Every path under a folder with the bytes of each file: what "writes
// nothing" compares.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    entries[name] = entry.is_regular_file() ? read_file(entry.path()) : "(folder)";
  }
  return entries;
}

std::set<std::string> listed_names() {
  std::set<std::string> names;
  for (const entry_points::entry_point& e : entry_points::all) names.emplace(e.name);
  return names;
}

// Builds run with four compile jobs (the machine is shared) unless told
// otherwise, and Wine quiet, in the caller's prefix or one of the test's own.
std::vector<std::pair<std::string, std::string>> build_environment(const fs::path& own_prefix) {
  std::vector<std::pair<std::string, std::string>> environment;
  auto set_unless_given = [&](const char* name, const std::string& value) {
    if (std::getenv(name) == nullptr) environment.emplace_back(name, value);
  };
  set_unless_given("CMAKE_BUILD_PARALLEL_LEVEL", "4");
  set_unless_given("WINEDEBUG", "-all");
  set_unless_given("WINEDLLOVERRIDES", "mscoree,mshtml=");
  set_unless_given("WINEPREFIX", own_prefix.string());
  return environment;
}

const std::regex check_passed("\n[0-9]+ passed, 0 failed\n$");

// ---------------------------------------------------------------------------
// The script's input

// A call that must be refused: its arguments, run in a sandbox folder that
// holds "full/" (one file) and "file.txt"; @checkout@ stands for this
// checkout's path.
struct bad_call {
  const char* what;
  std::vector<std::string> arguments;
  const char* message;  // a regular expression the one line of stderr matches
};

const bad_call bad_calls[] = {
    {"no arguments", {}, "usage: new-driver NAME DIR"},
    {"NAME only", {"box"}, "usage: new-driver NAME DIR"},
    {"three arguments", {"box", "new", "more"}, "usage: new-driver NAME DIR"},
    {"empty NAME", {"", "new"}, "NAME '' must be lower-case"},
    {"upper case", {"Box", "new"}, "NAME 'Box' must be lower-case"},
    {"digit first", {"1box", "new"}, "NAME '1box' must be .*starting with a letter"},
    {"underscore first", {"_box", "new"}, "NAME '_box' must be"},
    {"hyphen", {"usb-box", "new"}, "NAME 'usb-box' must be"},
    {"dot", {"box.dll", "new"}, "NAME 'box.dll' must be"},
    {"blank", {"usb box", "new"}, "NAME 'usb box' must be"},
    {"path", {"../box", "new"}, "NAME '../box' must be"},
    {"non-ASCII letter", {"b\xc3\xb6x", "new"}, "NAME 'b.*x' must be"},
    {"newline", {"box\nrm", "new"}, "NAME 'box\\?rm' must be"},
    {"33 characters", {"a23456789012345678901234567890123", "new"}, "33 characters, more than 32"},
    {"Windows device name", {"con", "new"}, "NAME 'con' is a Windows device name"},
    {"Windows port name", {"lpt1", "new"}, "NAME 'lpt1' is a Windows device name"},
    {"empty DIR", {"box", ""}, "DIR is empty"},
    {"DIR not empty", {"box", "full"}, "DIR 'full' is not empty"},
    {"DIR is a file", {"box", "file.txt"}, "DIR 'file.txt' exists and is not a folder"},
    {"DIR in the checkout", {"box", "@checkout@/templates/box"}, "is inside this checkout"},
};

TEST(new_driver_script, refuses_bad_input_with_one_line_and_writes_nothing) {
  for (const bad_call& call : bad_calls) {
    SCOPED_TRACE(call.what);
    temporary_folder sandbox("driver_kit");
    fs::create_directory(sandbox.path() / "full");
    write_file(sandbox.path() / "full" / "notes.txt", "kept\n");
    write_file(sandbox.path() / "file.txt", "kept\n");
    const auto before = snapshot(sandbox.path());

    std::vector<std::string> arguments{new_driver};
    for (std::string a : call.arguments) {
      if (a.starts_with("@checkout@")) a = checkout.string() + a.substr(10);
      arguments.push_back(a);
    }
    const command_result r = run_command(arguments, sandbox.path().string());

    EXPECT_NE(r.status, 0) << shown(r);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::regex_match(r.err, std::regex("new-driver: [^\n]*\n"))) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(call.message))) << r.err;
    EXPECT_EQ(snapshot(sandbox.path()), before);
    EXPECT_FALSE(fs::exists(checkout / "templates" / "box"));
  }
}

// The files of a project as written, for a NAME.
std::vector<std::string> project_files(const std::string& name) {
  return {".clang-format", ".gitignore",     "CMakeLists.txt",  "CMakePresets.json",   "LICENSE",
          "README.md",     "scripts/run.sh", "scripts/test.sh", "src/" + name + ".cpp"};
}

// The longest name the rules allow.
const std::string longest_name = "usb_acquisition_box_with_32_char";

TEST(new_driver_script, writes_the_project_into_a_new_path_or_an_empty_folder) {
  ASSERT_EQ(longest_name.size(), 32u);
  temporary_folder sandbox("driver_kit");
  fs::create_directory(sandbox.path() / "empty");
  for (const auto& [name, dir] :
       {std::pair<std::string, std::string>{longest_name, "new/folders"}, {"box2", "empty"}}) {
    SCOPED_TRACE(dir);
    const command_result r = run_command({new_driver, name, dir}, sandbox.path().string());
    ASSERT_EQ(r.status, 0) << shown(r);
    EXPECT_EQ(r.err, "");
    const fs::path project = sandbox.path() / dir;
    std::set<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(project)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = fs::relative(entry.path(), project).string();
      written.insert(path);
      // Every placeholder of the template filled in.
      const std::string bytes = read_file(entry.path());
      EXPECT_EQ(bytes.find("@NAME@"), std::string::npos) << path;
      EXPECT_EQ(bytes.find("@FRAME_DIR"), std::string::npos) << path;
    }
    const std::vector<std::string> expected = project_files(name);
    EXPECT_EQ(written, std::set<std::string>(expected.begin(), expected.end()));
    EXPECT_NE(
        read_file(project / "CMakePresets.json").find('"' + fs::canonical(checkout).string() + '"'),
        std::string::npos);
    EXPECT_NE(read_file(project / "src" / (name + ".cpp")).find("// TODO(" + name + "): "),
              std::string::npos);
  }
}

TEST(new_driver_script, writes_the_core_in_the_checkouts_style_even_with_the_longest_name) {
  if (!on_path("clang-format")) GTEST_SKIP() << "clang-format not found: style not checked";
  temporary_folder sandbox("driver_kit");
  const command_result r = run_command({new_driver, longest_name, "p"}, sandbox.path().string());
  ASSERT_EQ(r.status, 0) << shown(r);
  const command_result format =
      run_command({"clang-format", "--dry-run", "--Werror", "src/" + longest_name + ".cpp"},
                  (sandbox.path() / "p").string());
  EXPECT_EQ(format.status, 0) << shown(format);
}

// ---------------------------------------------------------------------------
// A project as generated, built and checked

// One generated project, built on first use by its own test command.
class generated_project {
 public:
  explicit generated_project(std::string name) : name_(std::move(name)) {
    written_ = run_command({new_driver, name_, root().string()}, folder_.path().string());
  }
  fs::path root() const { return folder_.path() / name_; }
  const command_result& written() const { return written_; }
  std::vector<std::pair<std::string, std::string>> environment() const {
    return build_environment(folder_.path() / "wineprefix");
  }
  fs::path bin(const std::string& preset) const { return root() / "out" / preset / "bin"; }

  // scripts/test.sh for one preset: configure, build, CTest (the probe's check).
  const command_result& tested(const std::string& preset) {
    auto [at, added] = tested_.try_emplace(preset);
    if (added) {
      at->second = run_command({"bash", "scripts/test.sh", preset}, root().string(), environment());
    }
    return at->second;
  }

 private:
  std::string name_;
  temporary_folder folder_{"driver_kit"};
  command_result written_;
  std::map<std::string, command_result> tested_;
};

// The project as generated, once for each suite of tests.
class skeleton : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { project = new generated_project("kit_skeleton"); }
  static void TearDownTestSuite() {
    delete project;
    project = nullptr;
  }
  void SetUp() override { ASSERT_EQ(project->written().status, 0) << shown(project->written()); }
  static generated_project* project;
};
generated_project* skeleton::project = nullptr;

class skeleton_on_linux : public skeleton {};

TEST_F(skeleton_on_linux, builds_and_passes_its_tests_and_the_probe_check) {
  const command_result& tests = project->tested("linux");
  ASSERT_EQ(tests.status, 0) << shown(tests);
  EXPECT_NE(tests.out.find("100% tests passed"), std::string::npos) << tests.out;

  const fs::path bin = project->bin("linux");
  const std::string library = (bin / "libkit_skeleton.so").string();
  const command_result check =
      run_command({(bin / "systemepc-probe").string(), library, "--check"}, bin.string());
  EXPECT_EQ(check.status, 0) << shown(check);
  EXPECT_TRUE(std::regex_search(check.out, check_passed)) << check.out;

  // Its own title and detail, and no channel in any table.
  const command_result report =
      run_command({(bin / "systemepc-probe").string(), library}, bin.string());
  EXPECT_EQ(report.status, 0) << shown(report);
  EXPECT_TRUE(report.out.starts_with("kit_skeleton\nkit_skeleton driver\n")) << report.out;
  EXPECT_FALSE(std::regex_search(report.out, std::regex("\n +[0-9]+  "))) << report.out;
}

TEST_F(skeleton_on_linux, answers_as_a_driver_without_channels) {
  ASSERT_EQ(project->tested("linux").status, 0) << shown(project->tested("linux"));
  const fs::path bin = project->bin("linux");
  // An entry point with its arguments, and what the probe shows it answer.
  const std::pair<std::vector<std::string>, std::string> calls[] = {
      {{"ea", "0"}, "777"},
      {{"ea", "-2147483648"}, "777"},
      {{"ead", "0"}, "-777"},
      {{"eb", "0"}, "0"},
      {{"sa", "1", "5"}, "5"},
      {{"sad", "1", "2.5"}, "2.5"},
      {{"csb", "1", "-3"}, "-3"},
      {{"rsa", "1"}, "0"},
      {{"rsad", "1"}, "0"},
      {{"rsb", "1"}, "0"},
      {{"nea", "0"}, ""},
      {{"nead", "0"}, ""},
      {{"neb", "0"}, ""},
      {{"nsa", "0"}, ""},
      {{"nsad", "0"}, ""},
      {{"nsb", "0"}, ""},
      {{"titre"}, "kit_skeleton"},
      {{"ctitre"}, "kit_skeleton"},
      {{"detail"}, "kit_skeleton driver"},
      {{"cdetail"}, "kit_skeleton driver"},
      {{"calibration", "--null"}, ""},
  };
  for (const auto& [call, answer] : calls) {
    std::vector<std::string> command{(bin / "systemepc-probe").string(),
                                     (bin / "libkit_skeleton.so").string(), "--call"};
    command.insert(command.end(), call.begin(), call.end());
    const command_result r = run_command(command, bin.string());
    EXPECT_EQ(r.status, 0) << shown(r);
    EXPECT_EQ(r.out, answer + "\n") << call[0];
  }
}

TEST_F(skeleton_on_linux, exports_exactly_the_listed_names) {
  ASSERT_EQ(project->tested("linux").status, 0) << shown(project->tested("linux"));
  EXPECT_EQ(read_elf((project->bin("linux") / "libkit_skeleton.so").string()).exported,
            listed_names());
}

class skeleton_on_windows : public skeleton {
 protected:
  void SetUp() override {
    for (const char* tool : {"i686-w64-mingw32-g++-posix", "wine"}) {
      if (!on_path(tool)) GTEST_SKIP() << tool << " not found: mingw-w64 and Wine are needed";
    }
    skeleton::SetUp();
  }
};

TEST_F(skeleton_on_windows, builds_for_32_bit_windows_and_passes_the_probe_check_under_wine) {
  const command_result& tests = project->tested("mingw-i686");
  ASSERT_EQ(tests.status, 0) << shown(tests);

  const fs::path bin = project->bin("mingw-i686");
  const command_result check = run_command({"wine", (bin / "systemepc-probe.exe").string(),
                                            (bin / "kit_skeleton.dll").string(), "--check"},
                                           bin.string(), project->environment());
  EXPECT_EQ(check.status, 0) << shown(check);
  EXPECT_TRUE(std::regex_search(check.out, check_passed)) << check.out;
  // The names are looked for with their stdcall decorations too.
  EXPECT_TRUE(std::regex_search(check.out, std::regex("\n  undecorated +99 ok\n"))) << check.out;
}

TEST_F(skeleton_on_windows, exports_exactly_the_listed_names_with_ordinals_in_byte_order) {
  ASSERT_EQ(project->tested("mingw-i686").status, 0) << shown(project->tested("mingw-i686"));
  const auto table = pe_exports((project->bin("mingw-i686") / "kit_skeleton.dll").string());
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->dll_name, "kit_skeleton.dll");
  EXPECT_EQ(table->function_count, entry_points::count);
  ASSERT_EQ(table->names.size(), entry_points::count);
  for (std::size_t i = 0; i < entry_points::count; ++i) {
    EXPECT_EQ(table->names[i], entry_points::all[i].name);
    EXPECT_EQ(table->ordinals[i], i + 1) << table->names[i];
  }
}

// The frame's load steps need nothing of the common controls or COM: those
// are systemepc's own, for its notice.
TEST_F(skeleton_on_windows, imports_neither_the_common_controls_nor_com) {
  ASSERT_EQ(project->tested("mingw-i686").status, 0) << shown(project->tested("mingw-i686"));
  const auto imports = pe_imports((project->bin("mingw-i686") / "kit_skeleton.dll").string());
  ASSERT_TRUE(imports.has_value());
  std::vector<std::string> dlls;
  for (const pe_import& dll : *imports) {
    std::string name = dll.dll;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    dlls.push_back(name);
    if (name == "kernel32.dll") {
      EXPECT_NE(std::find(dll.functions.begin(), dll.functions.end(), "HeapCreate"),
                dll.functions.end())
          << "the private heap's first call";
    }
  }
  EXPECT_NE(std::find(dlls.begin(), dlls.end(), "kernel32.dll"), dlls.end());
  for (const char* absent : {"comctl32.dll", "ole32.dll"})
    EXPECT_EQ(std::find(dlls.begin(), dlls.end(), absent), dlls.end()) << absent;
}

// ---------------------------------------------------------------------------
// A driver with one channel written in

// Replaces the generated definition of a core operation (from its signature
// line to its closing brace) with another.
bool replace_operation(std::string& core, const std::string& signature,
                       const std::string& definition) {
  const std::size_t begin = core.find(signature);
  if (begin == std::string::npos) return false;
  const std::size_t end = core.find("\n}\n", begin);
  if (end == std::string::npos) return false;
  core.replace(begin, end + 2 - begin, definition);
  return true;
}

TEST(filled_in_driver, shows_its_one_input_through_the_probe) {
  generated_project driver("filled_box");
  ASSERT_EQ(driver.written().status, 0) << shown(driver.written());
  const fs::path core_file = driver.root() / "src" / "filled_box.cpp";
  std::string core = read_file(core_file);
  ASSERT_TRUE(replace_operation(core, "std::int32_t ea(std::int32_t /*channel*/) noexcept {",
                                "std::int32_t ea(std::int32_t channel) noexcept {\n"
                                "  return channel == 0 ? 42 : undefined_analog;\n"
                                "}"));
  ASSERT_TRUE(
      replace_operation(core, "std::string_view nea(std::int32_t /*channel*/) noexcept {",
                        "std::string_view nea(std::int32_t channel) noexcept {\n"
                        "  return channel == 0 ? std::string_view(\"constant\") : no_name;\n"
                        "}"));
  write_file(core_file, core);

  // scripts/run.sh builds the driver, then runs the probe with its arguments;
  // the probe's output comes last.
  auto probe = [&](const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"bash", "scripts/run.sh"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(command, driver.root().string(), driver.environment());
  };
  const command_result report = probe({});
  ASSERT_EQ(report.status, 0) << shown(report);
  EXPECT_TRUE(std::regex_search(report.out, std::regex("\nfilled_box\nfilled_box driver\n")))
      << report.out;
  EXPECT_TRUE(
      std::regex_search(report.out, std::regex("\nanalog inputs, integer form \\(nea, ea\\)\n"
                                               "  channel  name +ea\n        0  constant  42\n\n")))
      << report.out;

  for (const auto& [channel, value] :
       {std::pair<const char*, const char*>{"0", "\n42\n"}, {"1", "\n777\n"}}) {
    const command_result call = probe({"--call", "ea", channel});
    EXPECT_EQ(call.status, 0) << shown(call);
    EXPECT_TRUE(call.out.ends_with(value)) << call.out;
  }
  const command_result check = probe({"--check"});
  EXPECT_EQ(check.status, 0) << shown(check);
  EXPECT_TRUE(std::regex_search(check.out, check_passed)) << check.out;
}

}  // namespace
}  // namespace systemepc::testing
