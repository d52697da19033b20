#!/usr/bin/env bash
# Checks the packages scripts/package.sh made of this build, as a user
# receives them: names, SHA256SUMS, the .deb fields and contents, their
# copyright files and changelogs, the archive's listing and licence; the
# package files of the .deb (prefix /usr) and of the unpacked archive
# (wherever it lies, found by pkg-config and by a CMake without multiarch
# folders); then the probe unpacked from them checks the library unpacked
# beside it (under EMULATOR when cross building).
#
# Usage: check_packages.sh OUT BASE VERSION SYSTEM DEB_ARCH BUILD EXAMPLES -- EMULATOR...
#   BASE      the archive's name without extension: systemepc-1.0.0-linux-x86_64
#   SYSTEM    linux or windows; DEB_ARCH: the Debian architecture (linux only)
#   BUILD     the build packaged, whose driver.env names the Debian files
#   EXAMPLES  the folder of the example hosts
set -uo pipefail
out=$1
base=$2
version=$3
system=$4
arch=$5
build=$6
examples_dir=$7
shift 8
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
debian=$(sed -n "s/^debian='\(.*\)'$/\1/p" "$build/package_files/driver.env")
[ -d "$debian" ] || { echo "check_packages: $build names no Debian files ($debian)" >&2; exit 1; }

problems=0
fail() {
  echo "check_packages: $*" >&2
  problems=$((problems + 1))
}
# same WHAT GOT WANTED: a multi-line comparison that shows both sides.
same() {
  [ "$2" = "$3" ] && return
  fail "$1 differs:"
  diff -u --label wanted --label got <(echo "$3") <(echo "$2") | sed 's/^/  /' >&2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$out" || exit 1

# The README, every page of docs/ and this driver's page, in the tree of the
# sources, and every example host of the sources.
docs="share/doc/systemepc/README.md
share/doc/systemepc/drivers/systemepc/README.md
$(find "$source_dir/docs" -type f -name '*.md' -printf 'share/doc/systemepc/docs/%P\n')
$(find "$examples_dir" -mindepth 2 -maxdepth 2 -name 'host.*' -printf 'share/doc/systemepc/examples/%P\n')"
# The driver kit (Linux): every file of the frame but the manual pages'
# sources, its command and the command's manual page.
kit="bin/systemepc-new-driver
share/man/man1/systemepc-new-driver.1.gz
$(find "$source_dir/frame" -type f ! -name '*.1.in' -printf 'share/systemepc-frame/%P\n')"

if [ "$system" = linux ]; then
  triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  packages=(libsystemepc1 libsystemepc-dev systemepc-tools)
  files=("${packages[@]/%/_${version}_$arch.deb}" "$base.tar.gz")
else
  files=("$base.zip")
fi

# Every package is in SHA256SUMS, and nothing else, and each sum is right.
same "SHA256SUMS names" "$(awk '{print $2}' SHA256SUMS | LC_ALL=C sort)" \
  "$(printf '%s\n' "${files[@]}" | LC_ALL=C sort)"
sha256sum --check --strict --quiet SHA256SUMS >&2 || fail "SHA256SUMS does not match"

if [ "$system" = linux ]; then
  declare -A wanted multi_arch
  wanted[libsystemepc1]="usr/lib/$triplet/libsystemepc.so
usr/lib/$triplet/systemepc.check
usr/share/systemepc/systemepc.cdef"
  wanted[libsystemepc-dev]="usr/include/systemepc.h
usr/lib/$triplet/cmake/systemepc/systemepcConfig.cmake
usr/lib/$triplet/cmake/systemepc/systemepcConfigVersion.cmake
usr/lib/$triplet/pkgconfig/systemepc.pc
$(echo "$docs" | sed 's|^|usr/|')
$(echo "$kit" | sed 's|^|usr/|')"
  wanted[systemepc-tools]="usr/bin/systemepc-probe
usr/lib/$triplet/systemepc/libsystemepc_trace.so
usr/lib/$triplet/systemepc/systemepc_trace.conf
usr/share/man/man1/systemepc-probe.1.gz"
  multi_arch=([libsystemepc1]=same [libsystemepc-dev]=same [systemepc-tools]=foreign)
  # What each package carries besides: its copyright file and changelog,
  # and the library's lintian overrides.
  declare -A own
  for package in "${packages[@]}"; do
    own[$package]="usr/share/doc/$package/changelog.gz
usr/share/doc/$package/copyright"
  done
  own[libsystemepc1]+="
usr/share/lintian/overrides/libsystemepc1"
  own[libsystemepc-dev]+="
usr/share/lintian/overrides/libsystemepc-dev"
  for package in "${packages[@]}"; do
    deb=${package}_${version}_$arch.deb
    field() { dpkg-deb -f "$deb" "$1"; }
    same "$deb Package" "$(field Package)" "$package"
    same "$deb Version" "$(field Version)" "$version"
    same "$deb Architecture" "$(field Architecture)" "$arch"
    same "$deb Multi-Arch" "$(field Multi-Arch)" "${multi_arch[$package]}"
    if [ -z "$(field Maintainer)" ] || [ -z "$(field Description)" ]; then
      fail "$deb lacks a Maintainer or a Description"
    fi
    listing=$(dpkg-deb -c "$deb")
    same "$deb files" "$(echo "$listing" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' |
      LC_ALL=C sort)" "$(printf '%s\n%s\n' "${wanted[$package]}" "${own[$package]}" | LC_ALL=C sort)"
    [ -z "$(echo "$listing" | awk '$2 != "root/root"')" ] || fail "$deb has files not owned by root"
    dpkg-deb -x "$deb" "$work/root" || fail "$deb does not unpack"
    # The machine-readable copyright file and the changelog of the sources.
    doc=$work/root/usr/share/doc/$package
    cmp -s "$doc/copyright" "$debian/copyright" || fail "$deb: copyright is not $debian/copyright"
    head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
      fail "$deb: copyright is not in the machine-readable format"
    zcat "$doc/changelog.gz" 2>/dev/null | cmp -s - "$debian/changelog" ||
      fail "$deb: changelog.gz is not $debian/changelog"
  done
  same "changelog version" "$(dpkg-parsechangelog -l "$debian/changelog" -S Version)" "$version"

  deb=libsystemepc1_${version}_$arch.deb
  depends=$(dpkg-deb -f "$deb" Depends)
  floor=$(echo "$depends" | sed -n 's/^libc6 (>= \([0-9.]*\))$/\1/p')
  if [ -z "$floor" ] || dpkg --compare-versions "$floor" gt 2.17; then
    fail "$deb asks for more than libc6 (>= 2.17): $depends"
  fi
  grep -q -- "^-rw-r--r-- .* ./usr/lib/$triplet/libsystemepc.so$" <<<"$(dpkg-deb -c "$deb")" ||
    fail "$deb: the library is not mode 0644"
  # Hosts dlopen the library by name: the loader's cache must learn of it.
  same "$deb triggers" "$(dpkg-deb -I "$deb" triggers 2>&1)" "activate-noawait ldconfig"
  # The -dev package brings what building a driver with its kit needs.
  same "libsystemepc-dev Depends" \
    "$(dpkg-deb -f "libsystemepc-dev_${version}_$arch.deb" Depends)" \
    "libsystemepc1 (= $version), cmake (>= 3.25), ninja-build, g++, binutils, libfast-float-dev, libdragonbox-dev"
  same "libsystemepc-dev Suggests" \
    "$(dpkg-deb -f "libsystemepc-dev_${version}_$arch.deb" Suggests)" "mingw-w64, llvm, wine, zip"
  # The library's package is made as every driver's: its lintian overrides
  # are the frame's block for a library, for this driver.
  overrides=$(awk '/^\[.*\]$/ { on = ($0 == "[library]"); next } on' \
    "$source_dir/frame/packaging/lintian-overrides" | sed -e '${/^$/d}' \
    -e 's/@PACKAGE@/libsystemepc1/g; s/@NAME@/systemepc/g; s/@SONAME_PACKAGE@/libsystemepc/g')
  same "libsystemepc1 lintian overrides" \
    "$(cat "$work/root/usr/share/lintian/overrides/libsystemepc1")" "$overrides"
  # The kit's command is a link into the frame, which its files hold as the
  # sources do.
  grep -q -- "^lrwxrwxrwx .* ./usr/bin/systemepc-new-driver -> ../share/systemepc-frame/bin/systemepc-new-driver$" \
    <<<"$(dpkg-deb -c "libsystemepc-dev_${version}_$arch.deb")" ||
    fail "libsystemepc-dev: usr/bin/systemepc-new-driver is not a link to the frame's command"
  while IFS= read -r file; do
    cmp -s "$work/root/usr/share/systemepc-frame/$file" "$source_dir/frame/$file" ||
      fail "libsystemepc-dev: usr/share/systemepc-frame/$file is not the frame's $file"
  done < <(echo "$kit" | sed -n 's|^share/systemepc-frame/||p')
  # The probe asks for the C library alone, and no newer one than the
  # library does: the C++ runtime is linked in.
  deb=systemepc-tools_${version}_$arch.deb
  depends=$(dpkg-deb -f "$deb" Depends)
  tools_floor=$(echo "$depends" | sed -n 's/^libc6 (>= \([0-9.]*\))$/\1/p')
  if [ -z "$tools_floor" ] || dpkg --compare-versions "$tools_floor" gt "$floor"; then
    fail "$deb asks for more than the library's libc6 (>= $floor): $depends"
  fi
  same "$deb Recommends" "$(dpkg-deb -f "$deb" Recommends)" libsystemepc1
  grep -q -- "^-rwxr-xr-x .* ./usr/bin/systemepc-probe$" <<<"$(dpkg-deb -c "$deb")" ||
    fail "$deb: the probe is not mode 0755"

  # The .deb's pkg-config file names /usr, so that a sysroot goes before it once.
  pc=$work/root/usr/lib/$triplet/pkgconfig/systemepc.pc
  same "the .deb's systemepc.pc prefix" "$(grep '^prefix=' "$pc")" "prefix=/usr"
  if command -v pkg-config >/dev/null 2>&1; then
    same "the .deb's pkg-config flags under a sysroot" \
      "$(PKG_CONFIG_LIBDIR=$(dirname "$pc") PKG_CONFIG_PATH='' PKG_CONFIG_SYSROOT_DIR=/sysroot \
        pkg-config --cflags systemepc | sed "s/ *\$//")" "-I/sysroot/usr/include"
  fi

  # The archive holds the same tree under its own top folder, with LICENSE
  # and the CMake package where CMake without multiarch folders looks.
  same "$base.tar.gz files" "$(tar -tzf "$base.tar.gz" | grep -v '/$' | LC_ALL=C sort)" \
    "$(printf '%s\n' "${wanted[@]}" LICENSE lib/cmake/systemepc/systemepcConfig.cmake \
      lib/cmake/systemepc/systemepcConfigVersion.cmake | sed "s|^usr/||; s|^|$base/|" | LC_ALL=C sort)"
  mkdir -p "$work/archive"
  tar -xzf "$base.tar.gz" -C "$work/archive" || fail "$base.tar.gz does not unpack"
  archive_libdir=lib/$triplet
  archive_library=$work/archive/$base/lib/$triplet/libsystemepc.so

  probe=$work/root/usr/bin/systemepc-probe
  library=$work/root/usr/lib/$triplet/libsystemepc.so
  tracer=$work/root/usr/lib/$triplet/systemepc/libsystemepc_trace.so
  trace_as=$work/trace.log
else
  same "$base.zip files" "$(unzip -Z1 "$base.zip" | grep -v '/$' | LC_ALL=C sort)" \
    "$(printf '%s\n' LICENSE bin/systemepc.dll bin/systemepc.check bin/systemepc-probe.exe \
      bin/systemepc_trace.dll include/systemepc.h lib/systemepc.dll.a lib/systemepc.lib \
      lib/pkgconfig/systemepc.pc \
      lib/cmake/systemepc/systemepcConfig.cmake lib/cmake/systemepc/systemepcConfigVersion.cmake \
      share/systemepc/systemepc.cdef "$docs" | sed "s|^|$base/|" | LC_ALL=C sort)"
  unzip -q "$base.zip" -d "$work/root" || fail "$base.zip does not unpack"
  mkdir -p "$work/archive"
  unzip -q "$base.zip" -d "$work/archive" || fail "$base.zip does not unpack"
  archive_libdir=lib
  archive_library=$work/archive/$base/bin/systemepc.dll
  # The probe's default: the DLL beside it.
  probe=$work/root/$base/bin/systemepc-probe.exe
  library=""
  tracer=$work/root/$base/bin/systemepc_trace.dll
  trace_as=Z:$work/trace.log
fi

# The unpacked archive: the project's licence at its top; its package files
# work where it lies, through pkg-config and through CMake searching
# CMAKE_PREFIX_PATH=<top> without multiarch folders.
top=$work/archive/$base
cmp -s "$top/LICENSE" "$source_dir/LICENSE" || fail "$base: LICENSE is not the project's"
if command -v pkg-config >/dev/null 2>&1; then
  driver=$(PKG_CONFIG_LIBDIR='' PKG_CONFIG_PATH=$top/$archive_libdir/pkgconfig \
    pkg-config --variable=driver systemepc)
  if [ -z "$driver" ] || [ "$(realpath -m "$driver")" != "$(realpath "$archive_library")" ]; then
    fail "$base: pkg-config's driver is '$driver', not the unpacked library"
  fi
fi
if ! cmake -G Ninja -S "$here/find_only" -B "$work/find_only" -DCMAKE_PREFIX_PATH="$top" \
  -DWANTED_LIBRARY="$archive_library" >"$work/find_only.log" 2>&1; then
  fail "$base: find_package(systemepc) from CMAKE_PREFIX_PATH=<top> failed:
$(cat "$work/find_only.log")"
fi

# The unpacked, stripped probe passes its conformance check on the library.
report=$("$@" "$probe" ${library:+"$library"} --check 2>&1)
grep -Eq '^[0-9]+ passed, 0 failed$' <<<"$(echo "$report" | tail -n 1)" ||
  fail "the unpacked probe's check failed:
$report"

# The unpacked tracer in front of the library it finds without a setting
# (on Windows beside it, on Linux the one its configuration file names, one
# folder up) passes the same check, and traces it.
report=$(SYSTEMEPC_TRACE_FILE=$trace_as "$@" "$probe" "$tracer" --check 2>&1)
grep -Eq '^[0-9]+ passed, 0 failed$' <<<"$(echo "$report" | tail -n 1)" ||
  fail "the unpacked probe's check through the unpacked tracer failed:
$report"
trace_head=$(head -n 2 "$work/trace.log" 2>/dev/null)
grep -Eq '^load format=1 .* driver="[^"]*[/\\](\.\.[/\\])?(lib)?systemepc\.(so|dll)"$' <<<"$trace_head" &&
  grep -q '^ready ' <<<"$trace_head" ||
  fail "the unpacked tracer did not trace the unpacked library:
$trace_head"

[ "$problems" -eq 0 ]
