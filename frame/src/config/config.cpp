// The configuration file, read once into a table of fixed size: '#' starts
// a comment outside quotes, a value may be "quoted" with \" and \\.
#include "config/config.h"

#include <cstdio>
#include <cstring>

#include "core/core.h"

namespace systemepc::config {

namespace {

struct entry {
  char key[64];
  char value[256];
};
struct table {
  bool read = false;
  int count = 0;
  entry entries[32];
};
table the_table;

bool blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One line into the table; lines that are not "key = value" are skipped.
void take_line(const char* line) noexcept {
  while (blank(*line)) ++line;
  if (*line == '#' || *line == '\0') return;
  const char* equals = std::strchr(line, '=');
  if (equals == nullptr || the_table.count == 32) return;
  const char* key_end = equals;
  while (key_end > line && blank(key_end[-1])) --key_end;
  const std::size_t key_size = static_cast<std::size_t>(key_end - line);
  if (key_size == 0 || key_size >= sizeof(entry::key)) return;
  entry& e = the_table.entries[the_table.count];
  std::memcpy(e.key, line, key_size);
  e.key[key_size] = '\0';
  const char* v = equals + 1;
  while (blank(*v)) ++v;
  std::size_t n = 0;
  if (*v == '"') {
    for (++v; *v != '\0' && *v != '"'; ++v) {
      if (*v == '\\' && (v[1] == '"' || v[1] == '\\')) ++v;
      if (n + 1 >= sizeof e.value) return;
      e.value[n++] = *v;
    }
    if (*v != '"') return;
  } else {
    for (; *v != '\0' && *v != '#'; ++v) {
      if (n + 1 >= sizeof e.value) return;
      e.value[n++] = *v;
    }
    while (n > 0 && blank(e.value[n - 1])) --n;
  }
  e.value[n] = '\0';
  ++the_table.count;
}

std::FILE* open_file() noexcept {
  const std::string_view library = core::library_path();
  std::size_t slash = library.find_last_of("/\\");
  slash = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view stem(library.data() + slash, library.size() - slash);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string_view::npos) stem.remove_suffix(stem.size() - dot);
#if !defined(_WIN32)
  if (stem.starts_with("lib")) stem.remove_prefix(3);
#endif
  char path[4096];
  if (slash + stem.size() + 6 > sizeof path || stem.empty()) return nullptr;
  std::memcpy(path, library.data(), slash);
  std::memcpy(path + slash, stem.data(), stem.size());
  std::memcpy(path + slash + stem.size(), ".conf", 6);
  std::FILE* file = std::fopen(path, "rb");
#if !defined(_WIN32)
  if (file == nullptr && stem.size() + 11 <= sizeof path) {
    std::memcpy(path, "/etc/", 5);
    std::memcpy(path + 5, stem.data(), stem.size());
    std::memcpy(path + 5 + stem.size(), ".conf", 6);
    file = std::fopen(path, "rb");
  }
#endif
  return file;
}

const entry* find(std::string_view key) noexcept {
  if (!the_table.read) {
    the_table.read = true;
    if (std::FILE* file = open_file()) {
      char line[512];
      while (std::fgets(line, sizeof line, file) != nullptr) take_line(line);
      std::fclose(file);
    }
  }
  for (int i = 0; i < the_table.count; ++i) {
    if (key == the_table.entries[i].key) return &the_table.entries[i];
  }
  return nullptr;
}

}  // namespace

bool value(std::string_view key, char* out, std::size_t size) noexcept {
  const entry* e = find(key);
  if (e == nullptr) return false;
  const std::size_t length = std::strlen(e->value);
  if (length >= size) return false;
  std::memcpy(out, e->value, length + 1);
  return true;
}

bool integer(std::string_view key, std::int64_t& out) noexcept {
  const entry* e = find(key);
  if (e == nullptr || e->value[0] == '\0') return false;
  const char* p = e->value;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p == '\0') return false;
  std::int64_t result = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || result > (INT64_MAX - 9) / 10) return false;
    result = result * 10 + (*p - '0');
  }
  out = negative ? -result : result;
  return true;
}

}  // namespace systemepc::config
