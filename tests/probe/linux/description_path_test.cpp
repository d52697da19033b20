// Linux: where a library's description is looked for.
#include <gtest/gtest.h>

#include "host/description.h"

namespace systemepc::host {
namespace {

TEST(description_path, is_the_stem_without_lib_and_so_beside_the_library) {
  const std::pair<const char*, const char*> rows[] = {
      {"/usr/lib/x86_64-linux-gnu/libsystemepc.so", "/usr/lib/x86_64-linux-gnu/systemepc.check"},
      {"out/bin/libsystemepc_trace.so", "out/bin/systemepc_trace.check"},
      {"libusb_box.so", "usb_box.check"},  // the current folder, as the loader takes it
      {"./libusb_box.so.1", "./usb_box.check"},
      {"/opt/d/libmy.driver.so.1.2", "/opt/d/my.driver.check"},
      {"/opt/d/usb_box.so", "/opt/d/usb_box.check"},
      {"/opt/d/libx.solar.so", "/opt/d/x.solar.check"},  // not the ".so" of ".solar"
      {"/opt/d/driver.bin", "/opt/d/driver.check"},
      {"/opt/d/lib.so", "/opt/d/lib.check"},
      {"/opt/d.x/driver", "/opt/d.x/driver.check"},
      {"/opt/d\\e/libx.so", "/opt/d\\e/x.check"},  // a backslash is part of a name here
      {"/opt/d/.driver", "/opt/d/.driver.check"},  // a leading dot is part of the stem
      {".so", ".so.check"},
  };
  for (const auto& [library, description] : rows) {
    EXPECT_EQ(description_path(library), description) << library;
  }
}

}  // namespace
}  // namespace systemepc::host
