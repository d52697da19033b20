// Linux: libNAME.so (or libNAME.so.1) has the description NAME.check beside it.
#include "host/description.h"

namespace systemepc::host {

std::string description_path(const std::string& library_path) {
  const std::size_t slash = library_path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string_view name = std::string_view(library_path).substr(start);
  // The stem ends at ".so" (alone or before a version), else at the last dot.
  std::size_t end = name.find(".so");
  while (end != std::string_view::npos && end + 3 != name.size() && name[end + 3] != '.')
    end = name.find(".so", end + 1);
  if (end == std::string_view::npos) end = name.rfind('.');
  if (end != std::string_view::npos && end > 0) name = name.substr(0, end);
  if (name.size() > 3 && name.starts_with("lib")) name.remove_prefix(3);
  return library_path.substr(0, start) + std::string(name) + ".check";
}

}  // namespace systemepc::host
