// Reads the version information of installed files as Windows shows it in
// their properties, and checks it.
//
// Usage: version_info VERSION PRODUCT FILE...
//   Each FILE (a .dll or an .exe) must carry file and product version
//   VERSION (major.minor.patch), as numbers and as texts, the product name
//   PRODUCT, a description, its own file name and its file type. Each wrong
//   field is reported on standard error (exit 1).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int failures = 0;

static void problem(const char* file, const char* what) {
  fprintf(stderr, "version_info: %s: %s\n", file, what);
  ++failures;
}

// A text of the US English, Windows-1252 string table, or NULL.
static const char* text(const void* info, const char* name) {
  char key[128];
  char* value = NULL;
  UINT size = 0;
  snprintf(key, sizeof key, "\\StringFileInfo\\040904E4\\%s", name);
  if (!VerQueryValueA(info, key, (void**)&value, &size) || size == 0) return NULL;
  return value;
}

static void check_text(const char* file, const void* info, const char* name, const char* wanted) {
  const char* value = text(info, name);
  char message[512];
  if (value == NULL) {
    snprintf(message, sizeof message, "no %s", name);
    problem(file, message);
  } else if (wanted != NULL && strcmp(value, wanted) != 0) {
    snprintf(message, sizeof message, "%s is \"%s\", wanted \"%s\"", name, value, wanted);
    problem(file, message);
  }
}

static void check_file(const char* file, const char* version, unsigned major, unsigned minor,
                       unsigned patch, const char* product) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  if (size == 0) {
    problem(file, "no version information");
    return;
  }
  void* info = malloc(size);
  if (info == NULL || !GetFileVersionInfoA(file, 0, size, info)) {
    problem(file, "version information unreadable");
    free(info);
    return;
  }

  VS_FIXEDFILEINFO* fixed = NULL;
  UINT fixed_size = 0;
  if (!VerQueryValueA(info, "\\", (void**)&fixed, &fixed_size) || fixed_size < sizeof *fixed ||
      fixed->dwSignature != VS_FFI_SIGNATURE) {
    problem(file, "no fixed version information");
  } else {
    const DWORD ms = MAKELONG(minor, major);
    const DWORD ls = MAKELONG(0, patch);
    if (fixed->dwFileVersionMS != ms || fixed->dwFileVersionLS != ls)
      problem(file, "file version number differs");
    if (fixed->dwProductVersionMS != ms || fixed->dwProductVersionLS != ls)
      problem(file, "product version number differs");
    const size_t length = strlen(file);
    const int is_dll = length > 4 && _stricmp(file + length - 4, ".dll") == 0;
    if (fixed->dwFileType != (is_dll ? VFT_DLL : VFT_APP)) problem(file, "wrong file type");
  }

  const char* slash = strrchr(file, '/');
  const char* backslash = strrchr(file, '\\');
  const char* name = slash > backslash ? slash + 1 : backslash ? backslash + 1 : file;
  check_text(file, info, "FileVersion", version);
  check_text(file, info, "ProductVersion", version);
  check_text(file, info, "ProductName", product);
  check_text(file, info, "OriginalFilename", name);
  check_text(file, info, "FileDescription", NULL);
  free(info);
}

int main(int argc, char** argv) {
  unsigned major = 0, minor = 0, patch = 0;
  if (argc < 4 || sscanf(argv[1], "%u.%u.%u", &major, &minor, &patch) != 3) {
    fprintf(stderr, "usage: version_info MAJOR.MINOR.PATCH PRODUCT FILE...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) check_file(argv[i], argv[1], major, minor, patch, argv[2]);
  return failures == 0 ? 0 : 1;
}
