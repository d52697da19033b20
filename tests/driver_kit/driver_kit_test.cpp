// The driver kit: systemepc-new-driver refuses bad input with one line and
// writes nothing; the projects it writes find their frame through
// find_package (a checkout's by an untracked file, a copy of their own, an
// installed kit) and name no folder outside themselves in tracked files;
// the kit installed from the -dev package makes a project that builds for
// Linux and 32-bit Windows, passes its own tests and the probe's check with
// and without its description, and packages itself; a vendored project
// builds after its checkout is gone; a driver of the checkout that calls
// the maths library gets it, bound to old versions.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include <thread>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "command.h"
#include "elf_file.h"
#include "entry_points/table.h"
#include "pe_exports.h"
#include "read_file.h"
#include "temporary_folder.h"

namespace systemepc::testing {
namespace {

namespace fs = std::filesystem;
using environment_list = std::vector<std::pair<std::string, std::string>>;

// Canonical, so links in the given path are resolved: the tests look for this folder's name as
// plain text in files and link targets, and two spellings of one folder would not match. The three
// paths below are made from this one and must stay after it, since the constants of a file are
// initialised in order.
const fs::path checkout = fs::canonical(SYSTEMEPC_CHECKOUT);
const fs::path frame = checkout / "frame";
const std::string new_driver = (checkout / "scripts" / "new-driver").string();
const std::string frame_command = (frame / "bin" / "systemepc-new-driver").string();

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What a command printed, for a failure message.
std::string shown(const command_result& r) {
  return "exit status " + std::to_string(r.status) + "\n--- stdout ---\n" + r.out +
         "\n--- stderr ---\n" + r.err;
}

// Every path under a folder with the bytes of each file (a link as its
// target): what "writes nothing" compares.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // For the sandbox of the refusals this gives "full" as "(folder)", "full/notes.txt" as "kept\n"
  // and "dangling" as "(link to nowhere)". Folders have entries too, so one that a command made
  // and left empty shows up; times and permissions are not compared.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // Asked first, because is_regular_file follows a link: the dangling one would be called a
    // folder and lose its target.
    if (entry.is_symlink()) {
      entries[name] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
    } else {
      entries[name] = entry.is_regular_file() ? read_file(entry.path()) : "(folder)";
    }
  }
  return entries;
}

// The files under a folder, by their paths relative to it.
std::set<std::string> files_under(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

std::set<std::string> listed_names() {
  std::set<std::string> names;
  for (const entry_points::entry_point& e : entry_points::all) names.emplace(e.name);
  return names;
}

// Builds run with four compile jobs (the machine is shared) unless told
// otherwise, and Wine quiet, in the caller's prefix or one of the test's own.
environment_list build_environment(const fs::path& own_prefix) {
  environment_list environment;
  // run_command overwrites what the process has, so a pair is added only when the variable is
  // absent: with CMAKE_BUILD_PARALLEL_LEVEL=16 in the caller's environment no pair is made and the
  // child inherits 16. A variable set to nothing counts as given.
  auto set_unless_given = [&](const char* name, const std::string& value) {
    if (std::getenv(name) == nullptr) environment.emplace_back(name, value);
  };
  set_unless_given("CMAKE_BUILD_PARALLEL_LEVEL", "4");
  set_unless_given("WINEDEBUG", "-all");
  set_unless_given("WINEDLLOVERRIDES", "mscoree,mshtml=");
  set_unless_given("WINEPREFIX", own_prefix.string());
  return environment;
}

// The last line of the probe's output, whole: "120 passed, 0 failed" on a line of its own matches,
// "119 passed, 1 failed" does not, nor does a good line with more output after it.
const std::regex check_passed("\n[0-9]+ passed, 0 failed\n$");

// The template's files as a project holds them, for a NAME; local.cmake
// only when the project names a frame by its path.
std::set<std::string> project_files(const std::string& name) {
  std::set<std::string> files = {".clang-format",
                                 ".gitignore",
                                 "CMakeLists.txt",
                                 "CMakePresets.json",
                                 "LICENSE",
                                 "README.md",
                                 name + ".check",
                                 name + ".conf",
                                 "scripts/run.sh",
                                 "scripts/test.sh",
                                 "scripts/release.sh",
                                 "src/" + name + ".cpp",
                                 "src/instrument.cpp",
                                 "src/instrument.h",
                                 "tests/check.h",
                                 "tests/core_test.cpp",
                                 "tests/host_test.cpp",
                                 "tests/simulator.py",
                                 "scripts/requirements.sh"};
  for (const char* target :
       {"linux-i686", "linux-aarch64", "linux-armhf", "mingw-i686", "mingw-x86_64"}) {
    files.insert(std::string("cmake/toolchain-") + target + ".cmake");
  }
  return files;
}

// Files of a project that name a folder outside it: none may but
// local.cmake, which Git ignores.
std::vector<std::string> naming_outside(const fs::path& project,
                                        const std::vector<fs::path>& outside) {
  std::vector<std::string> found;
  for (const std::string& file : files_under(project)) {
    // out/ holds the build trees, whose caches name absolute folders by their nature, so a project
    // that has been built can still be examined.
    if (file == "local.cmake" || file.starts_with("out/")) continue;
    const std::string bytes = read_file(project / file);
    for (const fs::path& folder : outside) {
      if (bytes.find(folder.string()) != std::string::npos) found.push_back(file);
    }
  }
  return found;
}

// ---------------------------------------------------------------------------
// The command's input

// A call that must be refused: its arguments, run in a sandbox folder that
// holds "full/" (one file), "file.txt" and "dangling", a link to nowhere;
// @checkout@ stands for this checkout's path.
struct bad_call {
  const char* what;
  std::vector<std::string> arguments;
  const char* message;  // a regular expression the one line of stderr matches
};

const bad_call bad_calls[] = {
    {"no arguments", {}, "usage: systemepc-new-driver \\[--vendor"},
    {"NAME only", {"box"}, "usage: .* NAME DIR \\(two arguments, 1 given\\)"},
    {"three arguments", {"box", "new", "more"}, "usage: .*\\(two arguments, 3 given\\)"},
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
    {"NAME like an option", {"-x", "new"}, "NAME '-x' starts with '-'"},
    {"empty DIR", {"box", ""}, "DIR is empty"},
    {"DIR a dash", {"box", "-"}, "DIR '-' starts with '-'.*\\./-"},
    {"DIR like an option", {"box", "--help"}, "DIR '--help' starts with '-'"},
    {"DIR not empty", {"box", "full"}, "DIR 'full' is not empty"},
    // Resolved once: the folder checked is the one that would be written.
    {"DIR through a missing folder and ..",
     {"box", "nowhere/../full"},
     "DIR 'nowhere/\\.\\./full' is not empty"},
    {"DIR ending in a newline", {"box", "new\n"}, "DIR 'new\\?' has a control character"},
    {"DIR with a semicolon", {"box", "a;b"}, "DIR 'a;b' has a ';'"},
    // Characters the compilers' dependency files cannot name for Ninja.
    {"DIR with a quote", {"box", "a'b"}, "DIR 'a'b' has a '''"},
    {"DIR with a backquote", {"box", "a`b"}, "DIR 'a`b' has a '`'"},
    {"DIR is a file", {"box", "file.txt"}, "DIR 'file.txt' exists and is not a folder"},
    {"DIR a dangling link",
     {"box", "dangling"},
     "DIR 'dangling' is a symbolic link to 'nowhere', which does not exist"},
    {"DIR in the checkout", {"box", "@checkout@/templates/box"}, "is inside this checkout"},
    {"--frame without its folder", {"box", "new", "--frame"}, "--frame needs a folder"},
    {"--frame without a frame", {"--frame", "full", "box", "new"}, "FRAME 'full' holds no frame"},
    {"--vendor with --frame",
     {"--vendor", "--frame", "full", "box", "new"},
     "--vendor and --frame exclude each other"},
};

// Each call gets a sandbox of its own, so what one leaves behind cannot change the answer to the
// next.
TEST(new_driver_script, refuses_bad_input_with_one_line_and_writes_nothing) {
  for (const bad_call& call : bad_calls) {
    SCOPED_TRACE(call.what);
    temporary_folder sandbox("driver_kit");
    fs::create_directory(sandbox.path() / "full");
    write_file(sandbox.path() / "full" / "notes.txt", "kept\n");
    write_file(sandbox.path() / "file.txt", "kept\n");
    fs::create_symlink("nowhere", sandbox.path() / "dangling");
    const auto before = snapshot(sandbox.path());

    std::vector<std::string> arguments{new_driver};
    for (std::string a : call.arguments) {
      // The marker is 10 characters long, so "@checkout@/templates/box" becomes the checkout's
      // path followed by "/templates/box".
      if (a.starts_with("@checkout@")) a = checkout.string() + a.substr(10);
      arguments.push_back(a);
    }
    const command_result r = run_command(arguments, sandbox.path().string());

    EXPECT_EQ(r.status, 2) << shown(r);
    EXPECT_EQ(r.out, "");
    // The match covers the whole of stderr and allows no newline before the last byte, which makes
    // it one line and nothing else. The prefix may be the name of either command.
    EXPECT_TRUE(std::regex_match(r.err, std::regex("(systemepc-)?new-driver: [^\n]*\n"))) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(call.message))) << r.err;
    EXPECT_EQ(snapshot(sandbox.path()), before);
    // This target lies in the checkout, where the snapshot of the sandbox does not reach.
    EXPECT_FALSE(fs::exists(checkout / "templates" / "box"));
  }
}

// The longest name the rules allow.
const std::string longest_name = "usb_acquisition_box_with_32_char";

// Two shapes of DIR: one whose parent does not exist either, and one that is there but empty. The
// first also carries the longest name allowed, 32 characters, where the refusals try 33.
TEST(new_driver_script, writes_a_project_on_the_checkouts_frame_named_in_an_untracked_file) {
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
    std::set<std::string> expected = project_files(name);
    expected.insert("local.cmake");
    EXPECT_EQ(files_under(project), expected);
    for (const std::string& file : files_under(project)) {
      // Every placeholder of the template filled in.
      const std::string bytes = read_file(project / file);
      EXPECT_EQ(bytes.find("@NAME@"), std::string::npos) << file;
      EXPECT_EQ(bytes.find("@FRAME_VERSION@"), std::string::npos) << file;
    }
    // naming_outside passes over local.cmake, so an empty list means that none of the other files
    // holds the checkout's path; the next expectation looks for the frame's path in local.cmake
    // itself.
    EXPECT_EQ(naming_outside(project, {checkout}), std::vector<std::string>{});
    EXPECT_NE(read_file(project / "local.cmake").find('"' + frame.string() + '"'),
              std::string::npos);
    // The newlines make it a whole line of the ignore list, and the leading slash ties it to the
    // project's top folder.
    EXPECT_NE(read_file(project / ".gitignore").find("\n/local.cmake\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(project / "src" / (name + ".cpp")));
    EXPECT_EQ(fs::status(project / "scripts" / "release.sh").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
  }
}

// Besides the links the sandbox holds no part of the frame, so a command that looked for its files
// beside the path it was called by would find none.
TEST(new_driver_script, works_when_called_through_a_link) {
  temporary_folder sandbox("driver_kit");
  fs::create_symlink(new_driver, sandbox.path() / "new-driver");
  fs::create_symlink(frame_command, sandbox.path() / "systemepc-new-driver");
  for (const char* command : {"./new-driver", "./systemepc-new-driver"}) {
    SCOPED_TRACE(command);
    // Drops the "./": the projects are new-driver_project and systemepc-new-driver_project, two
    // folders, because a DIR that is not empty would be refused.
    const std::string dir = std::string(command).substr(2) + "_project";
    const command_result r = run_command({command, "linked", dir}, sandbox.path().string());
    ASSERT_EQ(r.status, 0) << shown(r);
    EXPECT_TRUE(fs::exists(sandbox.path() / dir / "src" / "linked.cpp"));
  }
}

TEST(new_driver_script, refuses_a_frame_whose_path_cmake_cannot_take) {
  temporary_folder sandbox("driver_kit");
  const fs::path copy = sandbox.path() / "fr;ame";
  fs::copy(frame, copy, fs::copy_options::recursive);
  const command_result r =
      run_command({frame_command, "--frame", copy.string(), "box", "new"}, sandbox.path().string());
  EXPECT_EQ(r.status, 2) << shown(r);
  EXPECT_TRUE(std::regex_match(r.err, std::regex("systemepc-new-driver: FRAME '.*fr;ame' has a "
                                                 "';'[^\n]*\n")))
      << r.err;
  EXPECT_FALSE(fs::exists(sandbox.path() / "new"));
}

// The inode of a folder: an empty DIR the user made is the one that gets
// the project (a shell may be in it), not a folder put in its place.
ino_t inode_of(const fs::path& folder) {
  struct stat s {};
  return stat(folder.c_str(), &s) == 0 ? s.st_ino : 0;
}

// Two runs into one new folder, or one empty folder, at the same time: one
// project, whole, and the other run refused; nothing left beside it.
TEST(new_driver_script, two_runs_into_one_new_folder_make_one_whole_project) {
  temporary_folder sandbox("driver_kit");
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    fs::path project = sandbox.path() / "p";
    project += std::to_string(round);
    const bool made_before = round % 2 == 1;
    if (made_before) fs::create_directory(project);
    const ino_t inode = inode_of(project);
    command_result results[2];
    std::thread second([&] {
      results[1] =
          run_command({frame_command, "second", project.string()}, sandbox.path().string());
    });
    results[0] = run_command({frame_command, "first", project.string()}, sandbox.path().string());
    second.join();
    const int made = (results[0].status == 0 ? 1 : 0) + (results[1].status == 0 ? 1 : 0);
    ASSERT_EQ(made, 1) << shown(results[0]) << shown(results[1]);
    const command_result& refused = results[0].status == 0 ? results[1] : results[0];
    EXPECT_EQ(refused.status, 2) << shown(refused);
    EXPECT_NE(refused.err.find("is not empty"), std::string::npos) << refused.err;
    const std::string name = results[0].status == 0 ? "first" : "second";
    EXPECT_EQ(files_under(project), project_files(name));
    if (made_before) {
      EXPECT_EQ(inode_of(project), inode);
    }
  }
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(sandbox.path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left.size(), 8u);  // the projects, nothing else
}

// The command and the scripts of a project stop with one line where CMake
// is older than the presets need.
TEST(new_driver_script, stops_with_one_line_where_cmake_is_older_than_3_25) {
  temporary_folder sandbox("driver_kit");
  const fs::path fake = sandbox.path() / "old_cmake";
  fs::create_directories(fake);
  write_file(fake / "cmake", "#!/bin/sh\necho 'cmake version 3.18.4'\n");
  fs::permissions(fake / "cmake", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  std::string search_path = fake.string() + ":";
  search_path += path != nullptr ? path : "/usr/bin:/bin";
  const environment_list old_cmake = {{"PATH", search_path}};
  const std::regex one_line("[^\n]*CMake 3\\.18 is older than 3\\.25[^\n]*\n");

  const command_result refused =
      run_command({new_driver, "box", "refused"}, sandbox.path().string(), old_cmake);
  EXPECT_EQ(refused.status, 2) << shown(refused);
  EXPECT_TRUE(std::regex_match(refused.err, one_line)) << refused.err;
  EXPECT_FALSE(fs::exists(sandbox.path() / "refused"));

  const command_result made = run_command({new_driver, "box", "p"}, sandbox.path().string());
  ASSERT_EQ(made.status, 0) << shown(made);
  for (const char* script : {"scripts/run.sh", "scripts/test.sh", "scripts/release.sh"}) {
    SCOPED_TRACE(script);
    const command_result r =
        run_command({"bash", script, "linux"}, (sandbox.path() / "p").string(), old_cmake);
    EXPECT_EQ(r.status, 1) << shown(r);
    EXPECT_TRUE(std::regex_match(r.err, one_line)) << r.err;
    EXPECT_FALSE(fs::exists(sandbox.path() / "p" / "out"));
  }
}

// The expected set is built from the frame itself, so a file added to the frame is expected in the
// copy without a change here. As the two sets must be equal, the frame's templates/ and bin/ must
// be absent from the copy.
TEST(new_driver_script, vendors_a_copy_of_the_frame_with_its_licence_and_version) {
  temporary_folder sandbox("driver_kit");
  const command_result r =
      run_command({new_driver, "--vendor", "own", "p"}, sandbox.path().string());
  ASSERT_EQ(r.status, 0) << shown(r);
  const fs::path project = sandbox.path() / "p";
  std::set<std::string> expected = project_files("own");
  std::set<std::string> frame_files;
  for (const std::string& file : files_under(frame)) {
    if (file.starts_with("templates/") || file.starts_with("bin/")) continue;
    frame_files.insert(file);
    expected.insert("frame/" + file);
    EXPECT_EQ(read_file(project / "frame" / file), read_file(frame / file)) << file;
  }
  EXPECT_EQ(files_under(project), expected);
  EXPECT_EQ(read_file(project / "frame" / "LICENSE"), read_file(checkout / "LICENSE"));
  EXPECT_NE(frame_files.count("cmake/systemepc_frame_version.cmake"), 0u);
  EXPECT_EQ(naming_outside(project, {checkout}), std::vector<std::string>{});
  // The project asks for the version it was made with.
  const std::string version = read_file(frame / "cmake" / "systemepc_frame_version.cmake");
  std::smatch m;
  // The captured number ends at the closing parenthesis: "SYSTEMEPC_FRAME_VERSION 1.2.3)" would
  // give 1.2.3. m keeps positions in version, which therefore has to be a named string that
  // outlives it.
  ASSERT_TRUE(std::regex_search(version, m, std::regex("SYSTEMEPC_FRAME_VERSION ([0-9.]+)\\)")));
  EXPECT_NE(read_file(project / "CMakeLists.txt")
                .find("find_package(systemepc-frame " + m[1].str() + " CONFIG"),
            std::string::npos);
}

TEST(new_driver_script, writes_the_sources_in_the_checkouts_style_even_with_the_longest_name) {
  EXPECT_EQ(read_file(frame / "templates" / "driver" / ".clang-format"),
            read_file(checkout / ".clang-format"));
  if (!on_path("clang-format")) GTEST_SKIP() << "clang-format not found: style not checked";
  temporary_folder sandbox("driver_kit");
  const command_result r = run_command({new_driver, longest_name, "p"}, sandbox.path().string());
  ASSERT_EQ(r.status, 0) << shown(r);
  const command_result format =
      run_command({"clang-format", "--dry-run", "--Werror", "src/" + longest_name + ".cpp",
                   "src/instrument.cpp", "src/instrument.h", "tests/check.h", "tests/core_test.cpp",
                   "tests/host_test.cpp"},
                  (sandbox.path() / "p").string());
  EXPECT_EQ(format.status, 0) << shown(format);
}

// ---------------------------------------------------------------------------
// Where a project finds its frame: configured only

// The layers' include scopes of a build folder that link somewhere but into
// the frame's folder (fast_float's scope links the system's headers): what a
// build folder that found another frame must not keep.
std::vector<std::string> scopes_outside(const fs::path& build, const fs::path& frame_folder) {
  std::vector<std::string> outside;
  std::size_t links = 0;
  for (const auto& entry : fs::recursive_directory_iterator(build / "include_scopes")) {
    // The header-only libraries the frame compiles in are the system's.
    const fs::path name = entry.path().filename();
    if (!entry.is_symlink() || name == "fast_float" || name == "dragonbox") continue;
    ++links;
    const std::string target = fs::read_symlink(entry.path()).string();
    if (!target.starts_with(frame_folder.string() + "/")) outside.push_back(target);
  }
  if (links == 0) outside.push_back("(no scope at all)");
  return outside;
}

// The steps share one Linux build tree and build on each other: configured with a copy, the copy
// removed, another frame named, a copy put into the project. Each later step starts from the cache
// that the earlier ones left, which is what is under test, so their order matters.
TEST(finding_the_frame, a_moved_frame_is_looked_for_again_and_named_by_cmake_prefix_path) {
  temporary_folder sandbox("driver_kit");
  const fs::path copy = sandbox.path() / "old_checkout" / "frame";
  fs::create_directories(copy.parent_path());
  fs::copy(frame, copy, fs::copy_options::recursive);
  const command_result made =
      run_command({frame_command, "--frame", copy.string(), "moved", "p"}, sandbox.path().string());
  ASSERT_EQ(made.status, 0) << shown(made);
  const fs::path project = sandbox.path() / "p";
  const command_result first = run_command({"cmake", "--preset", "linux"}, project.string());
  ASSERT_EQ(first.status, 0) << shown(first);

  // The frame it was configured with is gone: the build tree says what to do.
  fs::remove_all(sandbox.path() / "old_checkout");
  const command_result gone = run_command({"cmake", "--preset", "linux"}, project.string());
  EXPECT_NE(gone.status, 0) << shown(gone);
  EXPECT_NE(gone.err.find("no systemepc frame found"), std::string::npos) << gone.err;
  EXPECT_NE(gone.err.find("CMAKE_PREFIX_PATH"), std::string::npos) << gone.err;
  EXPECT_NE(gone.err.find("libsystemepc-dev"), std::string::npos) << gone.err;

  // The same build tree, and a Windows one with its toolchain, on another.
  const command_result again = run_command(
      {"cmake", "--preset", "linux", "-DCMAKE_PREFIX_PATH=" + frame.string()}, project.string());
  EXPECT_EQ(again.status, 0) << shown(again);
  EXPECT_EQ(scopes_outside(project / "out" / "linux", frame), std::vector<std::string>{});
  const command_result windows = run_command({"cmake", "--preset", "mingw-i686"}, project.string(),
                                             {{"CMAKE_PREFIX_PATH", frame.string()}});
  EXPECT_EQ(windows.status, 0) << shown(windows);
  // find_package records the folder of the configuration it used under this name, so the cache
  // tells which frame was chosen.
  EXPECT_NE(read_file(project / "out" / "mingw-i686" / "CMakeCache.txt")
                .find("systemepc-frame_DIR:PATH=" + (frame / "cmake").string()),
            std::string::npos);

  // A copy of the frame put into the project wins over the one found before.
  fs::copy(frame, project / "frame", fs::copy_options::recursive);
  // No prefix path is given this time, but the build tree's cache still holds the one from the
  // earlier step, along with the frame found then. The copy in the project has to win over both.
  const command_result vendored = run_command({"cmake", "--preset", "linux"}, project.string());
  EXPECT_EQ(vendored.status, 0) << shown(vendored);
  EXPECT_NE(read_file(project / "out" / "linux" / "CMakeCache.txt")
                .find("systemepc-frame_DIR:PATH=" + (project / "frame" / "cmake").string()),
            std::string::npos);
  // Its headers are the ones compiled, though the other frame is still there.
  EXPECT_EQ(scopes_outside(project / "out" / "linux", project / "frame"),
            std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// What a project's install rules may ask: configured only

TEST(install_rules, a_second_driver_installed_by_one_build_is_refused) {
  temporary_folder sandbox("driver_kit");
  const std::string source = (checkout / "tests" / "driver_kit" / "path_driver.cpp").string();
  // NO_DEFAULT_PATH keeps find_package to the frame of this checkout, whatever the machine has
  // installed. Both drivers are declared from one source, and only the install lines differ
  // between the two runs.
  std::string text =
      "cmake_minimum_required(VERSION 3.25)\nproject(two LANGUAGES C CXX)\n"
      "find_package(systemepc-frame CONFIG REQUIRED NO_DEFAULT_PATH PATHS \"" +
      frame.string() + "\")\n";
  for (const char* name : {"first", "second"}) {
    text += std::string("systemepc_add_driver(") + name + " NAME " + name + " SOURCES \"" + source +
            "\")\n";
  }
  text += "systemepc_install_driver(first)\n";
  write_file(sandbox.path() / "CMakeLists.txt", text);
  const std::vector<std::string> configure = {"cmake", "-S", ".", "-B", "build", "-G", "Ninja"};
  const command_result one = run_command(configure, sandbox.path().string());
  // The control: two drivers in one build are allowed as long as one is installed, so the failure
  // below comes from the added line alone.
  ASSERT_EQ(one.status, 0) << shown(one);

  // The packaging's description of the build names one driver: a second
  // would silently take the first one's place.
  write_file(sandbox.path() / "CMakeLists.txt", text + "systemepc_install_driver(second)\n");
  const command_result two = run_command(configure, sandbox.path().string());
  EXPECT_NE(two.status, 0) << shown(two);
  EXPECT_NE(two.err.find("systemepc_install_driver(second): this build already installs first"),
            std::string::npos)
      << two.err;
}

// ---------------------------------------------------------------------------
// The kit as the -dev package installs it, and a project made with its
// command: one for the Linux and the Windows groups (the fixture
// driver_kit_installed of CTest).

const fs::path kit_work = KIT_WORK;
// The package's files lie under usr/, so unpacking into root puts them here, and the fallback
// installs to this prefix: the tests find the kit at one place either way.
const fs::path kit_prefix = kit_work / "root" / "usr";
const fs::path kit_project = kit_work / "kit_box";

environment_list kit_environment() {
  environment_list environment = build_environment(kit_work / "wineprefix");
  // Added without asking whether the caller has one, unlike the variables above: the project must
  // find this kit, not a frame the caller points to.
  environment.emplace_back("CMAKE_PREFIX_PATH", kit_prefix.string());
  return environment;
}

TEST(installed_kit_setup, installs_the_kit_from_the_dev_package_and_makes_a_project) {
  // A kit left from an earlier run could hide a file that is no longer installed, and the command
  // refuses a project folder that is not empty.
  fs::remove_all(kit_work);
  fs::create_directories(kit_work);
  std::optional<fs::path> deb;
  // Packages are optional: without the folder, or without a matching file in it, deb stays empty
  // and the build's own kit component is installed.
  if (fs::exists(SYSTEMEPC_PACKAGES)) {
    for (const auto& entry : fs::directory_iterator(SYSTEMEPC_PACKAGES)) {
      const std::string file = entry.path().filename().string();
      if (file.starts_with("libsystemepc-dev_") && file.ends_with(".deb")) deb = entry.path();
    }
  }
  const command_result installed =
      deb ? run_command({"dpkg-deb", "-x", deb->string(), (kit_work / "root").string()},
                        kit_work.string())
          : run_command({"cmake", "--install", SYSTEMEPC_BUILD, "--component", "kit", "--prefix",
                         kit_prefix.string()},
                        kit_work.string());
  ASSERT_EQ(installed.status, 0) << shown(installed);
  if (!deb) std::printf("no libsystemepc-dev package: the kit installed by cmake --install\n");

  const command_result made =
      run_command({(kit_prefix / "bin" / "systemepc-new-driver").string(), "kit_box", "kit_box"},
                  kit_work.string());
  ASSERT_EQ(made.status, 0) << shown(made);
  EXPECT_NE(made.out.find("on an installed frame"), std::string::npos) << made.out;
  // Outside the system's folders, it says how the frame is found.
  EXPECT_NE(made.out.find("CMAKE_PREFIX_PATH=" + kit_prefix.string() + " bash scripts/run.sh"),
            std::string::npos)
      << made.out;
  // Equal to project_files with no local.cmake: on an installed frame the project holds no path
  // and leaves the search to find_package. For the same reason neither the checkout nor the kit's
  // own folder may appear in its files.
  EXPECT_EQ(files_under(kit_project), project_files("kit_box"));
  EXPECT_EQ(naming_outside(kit_project, {checkout, kit_work}), std::vector<std::string>{});
}

// The tests share the one project that the setup test made, and its out/ folder with it. Those
// that read a preset's built files first call tested for that preset, so they do not rely on
// another test having built them.
class installed_kit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kit_project / "CMakeLists.txt")) << "no project: the setup failed";
  }
  static fs::path bin(const std::string& preset) { return kit_project / "out" / preset / "bin"; }
  // scripts/test.sh for one preset: configure, build, CTest.
  static command_result tested(const std::string& preset) {
    return run_command({"bash", "scripts/test.sh", preset}, kit_project.string(),
                       kit_environment());
  }
};

// The probe of the build on the library, with a command in front (wine).
command_result probe(const std::vector<std::string>& front, const fs::path& program,
                     const fs::path& library, const std::vector<std::string>& arguments,
                     const environment_list& environment) {
  // With {"wine"} in front this runs wine, the probe, the library and then the arguments; with an
  // empty front the probe itself is the program started. It runs in the library's folder.
  std::vector<std::string> command = front;
  command.push_back(program.string());
  command.push_back(library.string());
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_command(command, library.parent_path().string(), environment);
}

// The project's instrument simulator (tests/simulator.py) serving while
// it lives, for the probe's calls made outside the project's tests; under
// Wine also as the prefix's COM5.
class simulator_running {
 public:
  simulator_running(const std::string& preset, const environment_list& environment)
      : folder_((kit_project / "out" / preset / "instrument").string()), environment_(environment) {
    std::vector<std::string> start = {"python3", "tests/simulator.py", "start", folder_};
    if (preset.starts_with("mingw")) {
      start.push_back("--wine-port");
      start.push_back("COM5");
    }
    started_ = run_command(start, kit_project.string(), environment_);
  }
  ~simulator_running() {
    run_command({"python3", "tests/simulator.py", "stop", folder_}, kit_project.string(),
                environment_);
  }
  const command_result& started() const { return started_; }

 private:
  std::string folder_;
  environment_list environment_;
  command_result started_;
};

// The library alone in a folder of its own: no description beside it.
fs::path library_alone(const fs::path& library, const fs::path& folder) {
  // The folder is deleted first, along with a description an earlier run may have put there, so it
  // must be one that nothing else uses.
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(library, folder / library.filename());
  return folder / library.filename();
}

TEST_F(installed_kit,
       builds_for_linux_and_passes_its_tests_and_the_check_with_and_without_its_description) {
  const command_result tests = tested("linux");
  ASSERT_EQ(tests.status, 0) << shown(tests);
  for (const char* test :
       {"core_test", "host_test", "conformance", "conformance_without_instrument"})
    EXPECT_TRUE(std::regex_search(tests.out, std::regex(std::string(" ") + test + " .* Passed")))
        << test << "\n"
        << tests.out;
  EXPECT_NE(tests.out.find("100% tests passed"), std::string::npos) << tests.out;

  const fs::path library = bin("linux") / "libkit_box.so";
  const fs::path program = bin("linux") / "systemepc-probe";
  ASSERT_EQ(read_file(bin("linux") / "kit_box.check"), read_file(kit_project / "kit_box.check"));
  // Its tests stopped the simulator: the check fails at the inputs that must answer.
  const command_result unanswered = probe({}, program, library, {"--check"}, {});
  EXPECT_EQ(unanswered.status, 1) << shown(unanswered);
  EXPECT_NE(unanswered.out.find("FAIL live: ea(0) answers 777, the undefined value"),
            std::string::npos)
      << unanswered.out;
  const simulator_running simulator("linux", kit_environment());
  ASSERT_EQ(simulator.started().status, 0) << shown(simulator.started());
  const command_result described = probe({}, program, library, {"--check"}, {});
  EXPECT_EQ(described.status, 0) << shown(described);
  EXPECT_TRUE(std::regex_search(described.out, check_passed)) << described.out;
  const fs::path alone = library_alone(library, kit_work / "linux_alone");
  const command_result undescribed = probe({}, program, alone, {"--check"}, {});
  EXPECT_EQ(undescribed.status, 0) << shown(undescribed);
  EXPECT_TRUE(std::regex_search(undescribed.out, check_passed)) << undescribed.out;

  // Its own texts and channels.
  const command_result report = probe({}, program, library, {}, {});
  EXPECT_EQ(report.status, 0) << shown(report);
  EXPECT_TRUE(report.out.starts_with("kit_box\nkit_box: thermostat answering, port "))
      << report.out;
  EXPECT_TRUE(std::regex_search(
      report.out, std::regex("\n        0  temperature \\(°C\\)  (1[5-9]|2[0-9]|3[0-5])\n")))
      << report.out;

  // Run without a library, the project's probe loads the project's own
  // driver, found beside the probe (from another folder).
  const command_result by_default = run_command({program.string()}, kit_work.string());
  EXPECT_EQ(by_default.status, 0) << shown(by_default);
  EXPECT_TRUE(by_default.out.starts_with("kit_box\nkit_box: thermostat ")) << by_default.out;
}

TEST_F(installed_kit,
       builds_a_library_that_needs_the_c_library_of_glibc_2_17_and_exports_the_list) {
  const command_result tests = tested("linux");
  ASSERT_EQ(tests.status, 0) << shown(tests);
  const elf_file library = read_elf((bin("linux") / "libkit_box.so").string());
  ASSERT_TRUE(library.readable);
  EXPECT_EQ(library.exported, listed_names());
  // No maths: the temperature is the instrument's.
  EXPECT_EQ(std::set<std::string>(library.needed.begin(), library.needed.end()),
            (std::set<std::string>{"libc.so.6"}));
  for (const elf_reference& r : library.references) {
    if (!r.version.starts_with("GLIBC_")) continue;
    EXPECT_LE(glibc_version(r.version), std::make_tuple(2, 17, 0)) << r.name << "@" << r.version;
  }
}

TEST_F(installed_kit, releases_a_deb_and_an_archive_named_by_the_project) {
  const command_result released =
      run_command({"bash", "scripts/release.sh", "linux"}, kit_project.string(), kit_environment());
  ASSERT_EQ(released.status, 0) << shown(released);
  const fs::path out = kit_project / "out" / "release";
  const std::string deb = "libkit-box1_0.1.0_amd64.deb";
  const std::string archive = "kit_box-0.1.0-linux-x86_64.tar.gz";
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"SHA256SUMS", deb, archive}));
  const command_result sums =
      run_command({"sha256sum", "--check", "--strict", "SHA256SUMS"}, out.string());
  EXPECT_EQ(sums.status, 0) << shown(sums);

  const command_result control = run_command(
      {"dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"}, out.string());
  EXPECT_TRUE(std::regex_match(control.out,
                               std::regex("Package: libkit-box1\nVersion: 0\\.1\\.0\nArchitecture: "
                                          "amd64\nDepends: libc6 \\(>= 2\\.1[0-7]\\)\n")))
      << control.out;
  const command_result contents = run_command({"dpkg-deb", "-c", deb}, out.string());
  for (const char* file :
       {"./usr/lib/x86_64-linux-gnu/libkit_box.so", "./usr/lib/x86_64-linux-gnu/kit_box.check",
        "./usr/share/kit_box/kit_box.cdef", "./usr/share/doc/libkit-box1/copyright",
        "./usr/share/doc/libkit-box1/changelog.gz"})
    EXPECT_NE(contents.out.find(std::string(" ") + file + "\n"), std::string::npos) << file;
  const command_result listing = run_command({"tar", "-tzf", archive}, out.string());
  for (const char* file :
       {"/LICENSE\n", "/LICENSE.frame\n", "/lib/x86_64-linux-gnu/libkit_box.so\n",
        "/lib/x86_64-linux-gnu/kit_box.check\n"})
    EXPECT_NE(listing.out.find("kit_box-0.1.0-linux-x86_64" + std::string(file)), std::string::npos)
        << file << listing.out;
  if (on_path("lintian")) {
    const command_result lintian = run_command({"lintian", deb}, out.string());
    EXPECT_FALSE(std::regex_search(lintian.out, std::regex("(^|\n)[EW]: "))) << shown(lintian);
  }
}

// With the host library's parser, the probe reads the description beside
// the library, and takes one named on its command line.
TEST_F(installed_kit, the_probe_reads_the_description_beside_the_library) {
  if (!PROBE_READS_DESCRIPTIONS) GTEST_SKIP() << "the probe does not read descriptions yet";
  const command_result tests = tested("linux");
  ASSERT_EQ(tests.status, 0) << shown(tests);
  const fs::path program = bin("linux") / "systemepc-probe";
  const fs::path alone = library_alone(bin("linux") / "libkit_box.so", kit_work / "described");
  // With its configuration, naming the simulator: the description's inputs must answer.
  fs::copy_file(bin("linux") / "kit_box.conf", alone.parent_path() / "kit_box.conf");
  const simulator_running simulator("linux", kit_environment());
  ASSERT_EQ(simulator.started().status, 0) << shown(simulator.started());
  const command_result named =
      probe({}, program, alone,
            {"--check", "--description", (kit_project / "kit_box.check").string()}, {});
  EXPECT_EQ(named.status, 0) << shown(named);
  write_file(alone.parent_path() / "kit_box.check", "moving ea zero\n");
  const command_result malformed = probe({}, program, alone, {"--check"}, {});
  EXPECT_EQ(malformed.status, 2) << shown(malformed);
  EXPECT_NE(malformed.err.find("kit_box.check:1:"), std::string::npos) << malformed.err;
}

class installed_kit_on_windows : public installed_kit {
 protected:
  // The tools are asked for before the project, so a machine without them reports a skip and not a
  // failed setup. GTEST_SKIP returns from SetUp, and a skipped test's body does not run.
  void SetUp() override {
    for (const char* tool : {"i686-w64-mingw32-g++-posix", "wine"}) {
      if (!on_path(tool)) GTEST_SKIP() << tool << " not found: mingw-w64 and Wine are needed";
    }
    installed_kit::SetUp();
  }
};

// Windows does not tell DLL names apart by case, and import tables spell them either way:
// KERNEL32.dll and kernel32.dll have to compare equal.
std::string lower(std::string text) {
  // tolower is undefined for a negative char, hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> imported_dlls(const fs::path& file) {
  std::vector<std::string> dlls;
  const auto imports = pe_imports(file.string());
  // A file whose imports cannot be read gives an empty list, which would pass a check of its names
  // one by one; that is why the caller also asks for kernel32.dll.
  if (imports) {
    for (const pe_import& dll : *imports) dlls.push_back(lower(dll.dll));
  }
  return dlls;
}

TEST_F(installed_kit_on_windows, builds_for_32_bit_windows_and_passes_its_tests_under_wine) {
  const command_result tests = tested("mingw-i686");
  ASSERT_EQ(tests.status, 0) << shown(tests);
  EXPECT_NE(tests.out.find("100% tests passed, 0 tests failed out of 6"), std::string::npos)
      << tests.out;

  const fs::path dll = bin("mingw-i686") / "kit_box.dll";
  const fs::path program = bin("mingw-i686") / "systemepc-probe.exe";
  const environment_list environment = kit_environment();
  const simulator_running simulator("mingw-i686", environment);
  ASSERT_EQ(simulator.started().status, 0) << shown(simulator.started());
  const command_result described = probe({"wine"}, program, dll, {"--check"}, environment);
  EXPECT_EQ(described.status, 0) << shown(described);
  EXPECT_TRUE(std::regex_search(described.out, check_passed)) << described.out;
  // The names are looked for with their stdcall decorations too.
  EXPECT_TRUE(std::regex_search(described.out, std::regex("\n  undecorated +99 ok\n")))
      << described.out;
  const fs::path alone = library_alone(dll, kit_work / "windows_alone");
  const command_result undescribed = probe({"wine"}, program, alone, {"--check"}, environment);
  EXPECT_EQ(undescribed.status, 0) << shown(undescribed);
  EXPECT_TRUE(std::regex_search(undescribed.out, check_passed)) << undescribed.out;
}

TEST_F(installed_kit_on_windows, builds_a_dll_and_test_programs_that_need_only_system_dlls) {
  const command_result tests = tested("mingw-i686");
  ASSERT_EQ(tests.status, 0) << shown(tests);
  const fs::path dll = bin("mingw-i686") / "kit_box.dll";
  const auto table = pe_exports(dll.string());
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->dll_name, "kit_box.dll");
  ASSERT_EQ(table->names.size(), entry_points::count);
  for (std::size_t i = 0; i < entry_points::count; ++i) {
    EXPECT_EQ(table->names[i], entry_points::all[i].name);
    EXPECT_EQ(table->ordinals[i], i + 1) << table->names[i];
  }
  // The frame's load steps need nothing of the common controls or COM, the
  // frame's transports only Winsock of the network's DLLs, and the test
  // programs carry the C++ runtime inside.
  const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll",
                                        "ws2_32.dll"};
  for (const fs::path& file :
       {dll, bin("mingw-i686") / "core_test.exe", bin("mingw-i686") / "host_test.exe"}) {
    const std::vector<std::string> dlls = imported_dlls(file);
    EXPECT_NE(std::find(dlls.begin(), dlls.end(), "kernel32.dll"), dlls.end()) << file;
    for (const std::string& name : dlls) EXPECT_EQ(system.count(name), 1u) << file << ": " << name;
  }
  // The file's description, as Windows shows it in its properties.
  if (on_path("i686-w64-mingw32-windres")) {
    const command_result resource = run_command(
        {"i686-w64-mingw32-windres", "-i", dll.string(), "-O", "rc"}, kit_work.string());
    EXPECT_NE(resource.out.find(
                  "VALUE \"FileDescription\", \"kit_box driver: a thermostat on a serial line\""),
              std::string::npos)
        << shown(resource);
  }
}

TEST_F(installed_kit_on_windows, packages_a_zip_named_by_the_project) {
  const command_result tests = tested("mingw-i686");
  ASSERT_EQ(tests.status, 0) << shown(tests);
  const fs::path out = kit_work / "windows_packages";
  fs::remove_all(out);
  // The packaging script is the installed kit's, given the build folder, the platform's name and
  // the folder to write to. It packages what tested has built, and the platform's name comes back
  // in the name of the zip.
  const command_result packaged = run_command(
      {"bash", (kit_prefix / "share" / "systemepc-frame" / "packaging" / "package-driver").string(),
       (kit_project / "out" / "mingw-i686").string(), "windows-i686", out.string()},
      kit_work.string());
  ASSERT_EQ(packaged.status, 0) << shown(packaged);
  if (!on_path("unzip")) GTEST_SKIP() << "unzip not found: the zip's files not listed";
  const command_result listing =
      run_command({"unzip", "-Z1", "kit_box-0.1.0-windows-i686.zip"}, out.string());
  EXPECT_EQ(listing.status, 0) << shown(listing);
  // -Z1 prints one name to a line, so the newline at the end makes LICENSE and LICENSE.frame two
  // separate demands.
  for (const char* file : {"LICENSE", "LICENSE.frame", "bin/kit_box.dll", "bin/kit_box.check",
                           "lib/kit_box.dll.a", "lib/kit_box.lib", "share/kit_box/kit_box.cdef"})
    EXPECT_NE(listing.out.find("kit_box-0.1.0-windows-i686/" + std::string(file) + "\n"),
              std::string::npos)
        << file << "\n"
        << listing.out;
}

// ---------------------------------------------------------------------------
// A project with its own copy of the frame, made from a checkout that is
// then removed

TEST(vendored_project, builds_and_passes_its_tests_after_its_checkout_is_removed) {
  temporary_folder sandbox("driver_kit");
  const fs::path old_checkout = sandbox.path() / "checkout";
  fs::create_directories(old_checkout / "scripts");
  fs::copy(frame, old_checkout / "frame", fs::copy_options::recursive);
  fs::copy_file(new_driver, old_checkout / "scripts" / "new-driver");
  const command_result made = run_command(
      {"bash", (old_checkout / "scripts" / "new-driver").string(), "--vendor", "vendored_box", "p"},
      sandbox.path().string());
  ASSERT_EQ(made.status, 0) << shown(made);
  fs::remove_all(old_checkout);

  const fs::path project = sandbox.path() / "p";
  // Built with Debian's clang where it is there (the other projects are
  // built with g++): its layers' LTO objects, the frame's probe.
  environment_list environment = build_environment(sandbox.path());
  if (on_path("clang++")) {
    environment.emplace_back("CC", "clang");
    environment.emplace_back("CXX", "clang++");
  } else {
    std::printf("clang++ not found: the vendored project built with the default compiler\n");
  }
  // No CMAKE_PREFIX_PATH: the copy is all it has.
  const command_result report = run_command(
      {"env", "-u", "CMAKE_PREFIX_PATH", "bash", "scripts/run.sh"}, project.string(), environment);
  ASSERT_EQ(report.status, 0) << shown(report);
  EXPECT_TRUE(std::regex_search(report.out,
                                std::regex("\nvendored_box\nvendored_box: thermostat answering")))
      << report.out;
  EXPECT_NE(read_file(project / "out" / "linux" / "CMakeCache.txt")
                .find("systemepc-frame_DIR:PATH=" + (project / "frame" / "cmake").string()),
            std::string::npos);
  if (on_path("clang++")) {
    EXPECT_TRUE(std::regex_search(read_file(project / "out" / "linux" / "CMakeCache.txt"),
                                  std::regex("\nCMAKE_CXX_COMPILER:[A-Z]*=[^\n]*clang\\+\\+\n")));
  }
  const command_result tests =
      run_command({"ctest", "--preset", "linux"}, project.string(), environment);
  EXPECT_EQ(tests.status, 0) << shown(tests);
  EXPECT_NE(tests.out.find("100% tests passed, 0 tests failed out of 6"), std::string::npos)
      << tests.out;
}

// ---------------------------------------------------------------------------
// A driver of the checkout with a channel of its own that calls the maths
// library

// Replaces the generated definition of a core operation (from its signature
// line to its closing brace) with another.
bool replace_operation(std::string& core, const std::string& signature,
                       const std::string& definition) {
  // The end is the first brace alone at the start of a line, so indented inner braces do not stop
  // the search. In "S {\n  x\n}\nrest" with the signature "S {", begin is 0 and end is 7; 9
  // characters go, up to the brace, and the newline after it stays, so the definition brings none.
  // If either place is not found, core is unchanged.
  const std::size_t begin = core.find(signature);
  if (begin == std::string::npos) return false;
  const std::size_t end = core.find("\n}\n", begin);
  if (end == std::string::npos) return false;
  core.replace(begin, end + 2 - begin, definition);
  return true;
}

bool insert_after(std::string& text, const std::string& anchor, const std::string& added) {
  // Works on the first occurrence. An anchor that ends in a newline makes the addition a line of
  // its own. False, with the text unchanged, tells the caller that the anchor is not there.
  const std::size_t at = text.find(anchor);
  if (at == std::string::npos) return false;
  text.insert(at + anchor.size(), added);
  return true;
}

// In a folder whose name a shell or CMake would take apart unquoted.
const std::string awkward_folder = "a b$c(d) [e]{f}";

TEST(checkout_project, shows_a_channel_of_its_own_with_the_maths_library_bound_to_old_versions) {
  temporary_folder sandbox("driver_kit");
  const fs::path project = sandbox.path() / awkward_folder / "p";
  const command_result made =
      run_command({new_driver, "filled_box", project.string()}, sandbox.path().string());
  ASSERT_EQ(made.status, 0) << shown(made);
  const fs::path core_file = project / "src" / "filled_box.cpp";
  std::string core = read_file(core_file);
  ASSERT_TRUE(insert_after(core, "#include <cstddef>\n", "#include <cmath>\n"));
  ASSERT_TRUE(insert_after(core, "    {list::nea,  \"temperature (\\xB0\" \"C)\"},\n",
                           "    {list::nea,  \"ln (x100)\"},\n"));
  ASSERT_TRUE(
      replace_operation(core, "std::int32_t ea(std::int32_t channel) noexcept {",
                        "std::int32_t ea(std::int32_t channel) noexcept {\n"
                        "  // 100 ln(10 + the fan's speed), 0 until set\n"
                        "  if (channel == 1) {\n"
                        "    const double x = 10.0 + the_state->fan;\n"
                        "    return textnum::round_channel(100.0 * std::log(x));\n"
                        "  }\n"
                        "  double celsius = 0.0;\n"
                        "  if (channel != 0 || !temperature(celsius)) return undefined_analog;\n"
                        "  return textnum::round_channel(celsius);\n"
                        "}"));
  write_file(core_file, core);

  // scripts/run.sh builds the driver, then runs the probe with its arguments;
  // the probe's output comes last.
  auto run = [&](const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"bash", "scripts/run.sh"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(command, project.string(), build_environment(sandbox.path()));
  };
  const command_result report = run({});
  ASSERT_EQ(report.status, 0) << shown(report);
  EXPECT_TRUE(std::regex_search(
      report.out, std::regex("\nfilled_box\nfilled_box: thermostat answering, port ")))
      << report.out;
  EXPECT_TRUE(std::regex_search(report.out, std::regex("\n        1  ln \\(x100\\) +230\n")))
      << report.out;
  for (const auto& [channel, value] :
       {std::pair<const char*, const char*>{"1", "\n230\n"}, {"2", "\n777\n"}}) {
    const command_result call = run({"--call", "ea", channel});
    EXPECT_EQ(call.status, 0) << shown(call);
    EXPECT_TRUE(call.out.ends_with(value)) << call.out;
  }
  const command_result check = run({"--check"});
  EXPECT_EQ(check.status, 0) << shown(check);
  EXPECT_TRUE(std::regex_search(check.out, check_passed)) << check.out;

  // The description edited alone: the next build puts the new one beside the library.
  const fs::path description = project / "filled_box.check";
  write_file(description, read_file(description) + "never sa 3   # the fan's spare relay\n");
  const command_result rebuilt = run_command({"cmake", "--build", "--preset", "linux"},
                                             project.string(), build_environment(sandbox.path()));
  EXPECT_EQ(rebuilt.status, 0) << shown(rebuilt);
  EXPECT_EQ(read_file(project / "out" / "linux" / "bin" / "filled_box.check"),
            read_file(description));
  // Nothing left to do after it, in a folder of such a name too: the
  // compilers' dependency files name its headers as Ninja reads them.
  const command_result again = run_command({"cmake", "--build", "--preset", "linux"},
                                           project.string(), build_environment(sandbox.path()));
  EXPECT_NE(again.out.find("ninja: no work to do."), std::string::npos) << shown(again);

  // log as the version glibc 2.17 has, not the newer default; and no maths
  // library for a driver that calls none (the frame's reference driver).
  const elf_file library =
      read_elf((project / "out" / "linux" / "bin" / "libfilled_box.so").string());
  ASSERT_TRUE(library.readable);
  EXPECT_NE(std::find(library.needed.begin(), library.needed.end(), "libm.so.6"),
            library.needed.end());
  bool log_bound = false;
  for (const elf_reference& r : library.references) {
    if (r.name == "log") {
      log_bound = true;
      EXPECT_LE(glibc_version(r.version), std::make_tuple(2, 17, 0)) << r.version;
    }
  }
  EXPECT_TRUE(log_bound) << "the library calls no log";
  const elf_file reference = read_elf(FRAME_REFERENCE_LIBRARY);
  ASSERT_TRUE(reference.readable);
  EXPECT_EQ(std::find(reference.needed.begin(), reference.needed.end(), "libm.so.6"),
            reference.needed.end());
}

// This checkout's library built in a folder whose name needs quoting, and
// naming none of it.
TEST(checkout_project, builds_the_library_in_a_folder_whose_name_needs_quoting) {
  temporary_folder sandbox("driver_kit");
  const fs::path copy = sandbox.path() / awkward_folder;
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(checkout)) {
    const std::string name = entry.path().filename().string();
    // Not the build folders a checkout may hold (Git ignores them too).
    if (name == "out" || name.starts_with("build") || name.starts_with(".")) continue;
    fs::copy(entry.path(), copy / name, fs::copy_options::recursive);
  }
  const command_result configured =
      run_command({"cmake", "-S", ".", "-B", "build", "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                   "-DSYSTEMEPC_BUILD_TESTS=OFF"},
                  copy.string(), build_environment(sandbox.path()));
  ASSERT_EQ(configured.status, 0) << shown(configured);
  const command_result built =
      run_command({"cmake", "--build", "build", "--target", "systemepc", "systemepc-probe"},
                  copy.string(), build_environment(sandbox.path()));
  ASSERT_EQ(built.status, 0) << shown(built);
  const std::string library = read_file(copy / "build" / "bin" / "libsystemepc.so");
  EXPECT_FALSE(library.empty());
  EXPECT_EQ(library.find(awkward_folder), std::string::npos);
}

}  // namespace
}  // namespace systemepc::testing
