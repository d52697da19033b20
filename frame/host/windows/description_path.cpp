// Windows: NAME.dll has the description NAME.check beside it.
#include "host/description.h"

namespace systemepc::host {

std::string description_path(const std::string& library_path) {
  // A colon also ends the folder part: C:x.dll gives C:x.check.
  const std::size_t separator = library_path.find_last_of("\\/:");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  std::string_view name = std::string_view(library_path).substr(start);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes, so a.b.dll gives a.b.check; a leading dot starts none, so .dll
  // gives .dll.check.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return library_path.substr(0, start) + std::string(name) + ".check";
}

}  // namespace systemepc::host
