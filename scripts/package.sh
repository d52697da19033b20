#!/usr/bin/env bash
# Packages one built target: what `cmake --install` lays out (stripped), as
#   Linux:   three .deb (libsystemepc1: the library; libsystemepc-dev: header,
#            package files, README and example hosts, and the driver kit:
#            the frame, its template and systemepc-new-driver;
#            systemepc-tools: the probe, its manual page and the tracer), each
#            with the copyright file and changelog of packaging/debian/ and its
#            lintian overrides, and a .tar.gz of the whole tree;
#   Windows: a .zip of the whole tree;
# every file name carrying the version and TARGET. An archive holds LICENSE
# at its top and package files that work wherever it is unpacked. The
# packages go into OUT only when all of them are made; OUT/SHA256SUMS is then
# rewritten for every package in OUT. The same sources, build and
# SOURCE_DATE_EPOCH give the same bytes. The work is the frame's packaging
# (frame/packaging/packaging.sh), which drivers made with new-driver share.
#
# Usage: package.sh BUILD_DIR TARGET OUT
#   BUILD_DIR  a configured and built tree of this project
#   TARGET     the target's name in file names: linux-x86_64, windows-i686...
#
# Environment: SOURCE_DATE_EPOCH, the time of every file in the packages
# (default: the newest commit's, else now); SYSTEMEPC_MAINTAINER, the .deb
# Maintainer field.
set -euo pipefail
shopt -s inherit_errexit

source_dir=$(cd "$(dirname "$0")/.." && pwd)
packaging_name="package.sh"  # in its messages
# shellcheck source=../frame/packaging/packaging.sh
. "$source_dir/frame/packaging/packaging.sh"
die() { packaging_die "$@"; }

[ $# -eq 3 ] || die "usage: package.sh BUILD_DIR TARGET OUT"
build=$1
target=$2
out=$3

[ -f "$build/package_files/package.env" ] || die "$build is not a configured build of systemepc"
version="" system="" libdir=""
# shellcheck source=/dev/null
. "$build/package_files/package.env"
if [ -z "$version" ] || [ -z "$system" ]; then
  die "$build/package_files/package.env is incomplete"
fi

needed=(cmake)
if [ "$system" = linux ]; then
  needed+=(dpkg-deb dpkg-architecture dpkg-parsechangelog readelf md5sum tar gzip)
else
  needed+=(zip)
fi
packaging_need "${needed[@]}" sha256sum

epoch=$(packaging_epoch "$source_dir")
export SOURCE_DATE_EPOCH=$epoch
maintainer=${SYSTEMEPC_MAINTAINER:-"systemepc maintainers <maintainers@systemepc.invalid>"}
base=systemepc-$version-$target
debian=$source_dir/packaging/debian
[ -f "$source_dir/LICENSE" ] || die "$source_dir/LICENSE is missing"
if [ "$system" = linux ]; then
  changelog_version=$(dpkg-parsechangelog -l "$debian/changelog" -S Version 2>/dev/null) ||
    die "$debian/changelog cannot be read"
  [ "$changelog_version" = "$version" ] ||
    die "$debian/changelog is for version $changelog_version, the build for $version"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

# Each component under <folder>/usr; the driver kit only where the build
# installs one (Linux).
components=(runtime development tools documentation)
optional=(kit archive)
for component in "${components[@]}" "${optional[@]}"; do
  packaging_install "$build" "$component" "$work/components/$component"
done
for component in "${components[@]}"; do
  [ -n "$(ls -A "$work/components/$component/usr")" ] || die "$build installs nothing as $component"
done
if [ "$system" = linux ] && [ -z "$(ls -A "$work/components/kit/usr")" ]; then
  die "$build installs no driver kit"
fi

# The whole tree, one top folder named as the archive, with LICENSE at its
# top and a pkg-config file whose prefix is its place relative to the file.
tree=$work/tree/$base
mkdir -p "$tree"
for component in "${components[@]}" "${optional[@]}"; do
  cp -a "$work/components/$component/usr/." "$tree/"
done
cp "$source_dir/LICENSE" "$tree/LICENSE"
pc=$tree/$libdir/pkgconfig/systemepc.pc
[ -f "$pc" ] || die "$build installs no $libdir/pkgconfig/systemepc.pc"
up=$(echo "$libdir/pkgconfig" | sed 's|[^/][^/]*|..|g')
sed -i "s|^prefix=.*\$|prefix=\${pcfiledir}/$up|" "$pc"

if [ "$system" = windows ]; then
  packaging_zip "$work/tree" "$base" "$work/out/$base.zip" "$epoch"
else
  packaging_tar "$work/tree" "$base" "$work/out/$base.tar.gz" "$epoch"
  arch=$(packaging_deb_arch "$libdir")

  # deb PACKAGE SECTION MULTI_ARCH DEPENDS_ALSO RECOMMENDS SUGGESTS SUMMARY DESCRIPTION COMPONENT...
  # Depends: what the ELF files need, then DEPENDS_ALSO.
  deb() {
    local package=$1 section=$2 multi_arch=$3 depends_also=$4 recommends=$5 suggests=$6
    local summary=$7 description=$8
    shift 8
    local stage=$work/deb/$package
    mkdir -p "$stage/DEBIAN"
    for component in "$@"; do
      cp -a "$work/components/$component/usr" "$stage/"
    done
    # The copyright file and changelog every package carries, and the
    # package's lintian overrides, each with its reason.
    mkdir -p "$stage/usr/share/doc/$package"
    cp "$debian/copyright" "$stage/usr/share/doc/$package/copyright"
    gzip -9n <"$debian/changelog" >"$stage/usr/share/doc/$package/changelog.gz"
    if [ -f "$debian/$package.lintian-overrides" ]; then
      mkdir -p "$stage/usr/share/lintian/overrides"
      cp "$debian/$package.lintian-overrides" "$stage/usr/share/lintian/overrides/$package"
    fi
    local depends
    depends=$(packaging_depends "$stage/usr" "$arch")
    echo "$depends" >"$work/elf-depends-$package"
    if [ -n "$depends_also" ]; then
      depends=${depends:+$depends, }$depends_also
    fi
    local fields
    fields="Package: $package
Source: systemepc
Version: $version
Architecture: $arch
Multi-Arch: $multi_arch
Maintainer: $maintainer"
    [ -n "$depends" ] && fields+="
Depends: $depends"
    [ -n "$recommends" ] && fields+="
Recommends: $recommends"
    [ -n "$suggests" ] && fields+="
Suggests: $suggests"
    fields+="
Section: $section
Priority: optional
$(packaging_description "$summary" "$description")"
    [ "$package" = libsystemepc1 ] && echo "activate-noawait ldconfig" >"$stage/DEBIAN/triggers"
    packaging_deb "$stage" "$work/out/${package}_${version}_$arch.deb" "$fields"
  }

  about="systemepc is a measurement-system driver whose instrument is the PC: its clocks are \
the inputs, binary output 0 opens or closes the CD tray. Host programs load the library at run \
time and call its 99 entry points by name."
  deb libsystemepc1 libs same "" "" "" "driver of the PC as a measurement system" \
    "$about This package holds the library and the FFI declarations of its entry points." runtime
  deb libsystemepc-dev libdevel same "libsystemepc1 (= $version)" "" \
    "cmake, ninja-build, g++, libfast-float-dev, mingw-w64, wine" \
    "driver of the PC as a measurement system - development files" \
    "$about This package holds the C header, the pkg-config file, the CMake package, the README \
and example hosts, and the kit for drivers of one's own: the frame every driver of this interface \
is built on, its project template and systemepc-new-driver, which makes a new driver project." \
    development documentation kit
  deb systemepc-tools utils foreign "" libsystemepc1 "" \
    "probe for drivers of the systemepc interface" \
    "$about This package holds systemepc-probe, which shows, watches, calls, checks any \
driver of this interface and replays traces against it, and libsystemepc_trace.so, which a host \
loads in the driver's place to have every call written to a trace file." tools

  # The library asks for nothing but the C library of glibc 2.17 or older,
  # and the probe and the tracer for no more than the library.
  library_depends=$(cat "$work/elf-depends-libsystemepc1")
  packaging_c_library_floor "$library_depends" 2.17 ||
    die "the library needs more than libc6 (>= 2.17): $library_depends"
  floor=$packaging_floor
  tools_depends=$(cat "$work/elf-depends-systemepc-tools")
  packaging_c_library_floor "$tools_depends" "$floor" ||
    die "the probe or the tracer needs more than the library's $library_depends: $tools_depends"
fi

mkdir -p "$out"
mv -f "$work/out/"* "$out/"
packaging_sums "$out"
