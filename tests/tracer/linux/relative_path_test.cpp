// The tracer loaded by a path relative to the host's folder, the host then
// moving elsewhere before its first call: the driver beside the tracer is
// still the one that first call loads, and the trace names both by their
// full paths.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/driver.h"
#include "temporary_folder.h"

namespace systemepc::tracer {
namespace {

namespace fs = std::filesystem;

TEST(tracer_relative_path, the_driver_beside_it_is_found_after_the_host_changes_folder) {
  testing::temporary_folder sandbox("tracer_relative_path");
  ASSERT_FALSE(sandbox.path().empty());
  const fs::path bin = TRACER_BIN;
  const fs::path trace = sandbox.path() / "trace.txt";
  ASSERT_EQ(setenv("SYSTEMEPC_TRACE_FILE", trace.c_str(), 1), 0);
  ASSERT_EQ(unsetenv("SYSTEMEPC_TRACE_DRIVER"), 0);
  const fs::path before = fs::current_path();

  fs::current_path(bin.parent_path());
  host::driver d;
  const bool opened = d.open("./" + (bin.filename() / TRACER_FILE).string());
  fs::current_path(sandbox.path());
  EXPECT_TRUE(opened) << d.error();
  std::string title;
  if (opened) title = host::copy_result(d.call("titre", {})).text.value_or("(null)");
  d.unload();
  fs::current_path(before);
  unsetenv("SYSTEMEPC_TRACE_FILE");

  EXPECT_EQ(title, "Syst\xE8me PC") << "the first call reached no driver";
  std::ifstream in(trace);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string load_line = text.str().substr(0, text.str().find('\n') + 1);
  EXPECT_NE(load_line.find(" tracer=\"" + (bin / TRACER_FILE).string() + "\" driver=\"" +
                           (bin / DRIVER_FILE).string() + "\"\n"),
            std::string::npos)
      << text.str();
  EXPECT_EQ(text.str().find("\nerror "), std::string::npos) << text.str();
}

}  // namespace
}  // namespace systemepc::tracer
