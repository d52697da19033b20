// The own-path helper's joining of the current folder and a relative name,
// as the boundary and the tracer use it at load: "./" dropped, one
// separator, and a result that does not fit refused without a byte written
// past the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "own_path/own_path.h"

namespace systemepc::own_path {
namespace {

TEST(own_path, joins_the_folder_and_the_name_without_dot_segments) {
  const struct {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/home/ada", "libx.so", "/home/ada/libx.so"},
      {"/home/ada/", "libx.so", "/home/ada/libx.so"},
      {"/", "libx.so", "/libx.so"},
      {"/home/ada", "./libx.so", "/home/ada/libx.so"},
      {"/home/ada", "././/libx.so", "/home/ada/libx.so"},
      {"/home/ada", "bin/./libx.so", "/home/ada/bin/libx.so"},
      {"/home/ada", "../bin/libx.so", "/home/ada/../bin/libx.so"},
      {"/home/ada", "bin/.libx.so", "/home/ada/bin/.libx.so"},
      {"/home/ada", "x./libx.so", "/home/ada/x./libx.so"},
      {nullptr, "/opt/./lib/libx.so", "/opt/lib/libx.so"},
  };
  for (const auto& c : cases) {
    char out[64];
    const std::size_t n = join(c.folder, c.name, out, sizeof out);
    EXPECT_STREQ(out, c.joined) << c.name;
    EXPECT_EQ(n, std::strlen(c.joined)) << c.name;
  }
}

// A folder at exactly the longest path the buffer takes (and one byte
// less, and more): the joined path does not fit, nothing is written past
// the buffer, and the answer is none rather than a cut path.
TEST(own_path, a_path_that_does_not_fit_is_refused_within_the_buffer) {
  constexpr std::size_t size = 32;
  for (std::size_t folder_length : {size - 3, size - 2, size - 1, size, size + 5}) {
    std::string folder(folder_length, 'f');
    folder[0] = '/';
    std::string joined = folder;
    joined.append("/x");
    std::vector<char> buffer(size + 8, '#');
    const std::size_t n = join(folder.c_str(), "x", buffer.data(), size);
    const bool fits = folder_length + 2 < size;  // folder, '/', 'x' and the NUL
    EXPECT_EQ(n, fits ? folder_length + 2 : 0u) << folder_length;
    EXPECT_STREQ(buffer.data(), fits ? joined.c_str() : "") << folder_length;
    for (std::size_t i = size; i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], '#') << "a byte written past the buffer, folder of " << folder_length;
    }
  }
  char one[1] = {'#'};
  EXPECT_EQ(join("/", "x", one, sizeof one), 0u);
  EXPECT_EQ(one[0], '\0');
}

// (That two libraries' addresses tell apart is shown by the tracer with a
// driver in the global scope first.)
TEST(own_path, an_address_tells_the_object_that_holds_it) {
  static const int here = 0;
  EXPECT_NE(object_of(&here), 0u);
  EXPECT_EQ(object_of(&here), object_of(reinterpret_cast<const void*>(&find)));
  EXPECT_EQ(object_of(nullptr), 0u);
}

}  // namespace
}  // namespace systemepc::own_path
