// Windows: where a library's description is looked for.
#include <gtest/gtest.h>

#include "host/description.h"

namespace systemepc::host {
namespace {

TEST(description_path, is_the_stem_without_its_extension_beside_the_library) {
  const std::pair<const char*, const char*> rows[] = {
      {"C:\\Program Files\\systemepc\\bin\\systemepc.dll",
       "C:\\Program Files\\systemepc\\bin\\systemepc.check"},
      {"Z:/work/out/bin/systemepc_trace.dll", "Z:/work/out/bin/systemepc_trace.check"},
      {"usb_box.dll", "usb_box.check"},
      {"C:usb_box.dll", "C:usb_box.check"},
      {"C:\\d.x\\libmy.driver.dll", "C:\\d.x\\libmy.driver.check"},
      {"C:\\d.x\\driver", "C:\\d.x\\driver.check"},
      {"C:\\d\\.driver", "C:\\d\\.driver.check"},  // a leading dot is part of the stem
  };
  for (const auto& [library, description] : rows) {
    EXPECT_EQ(description_path(library), description) << library;
  }
}

}  // namespace
}  // namespace systemepc::host
