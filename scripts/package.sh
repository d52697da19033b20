#!/usr/bin/env bash
# Packages one built target: what `cmake --install` lays out (stripped), as
#   Linux:   three .deb: libsystemepc1, the library, made by the frame's
#            package-driver as every driver's library package is (with the
#            copyright file, changelog and description of
#            drivers/systemepc/packaging/debian/); and the two packages of
#            this project's own, each with that copyright file and
#            changelog: libsystemepc-dev (header, package files, README, its pages and
#            example hosts, and the driver kit: the frame, its template and
#            systemepc-new-driver) and systemepc-tools (the probe, its
#            manual page and the tracer); and a .tar.gz of the whole tree;
#   Windows: a .zip of the whole tree;
# every file name carrying the version and TARGET. An archive holds LICENSE
# at its top and package files that work wherever it is unpacked. The
# packages go into OUT only when all of them are made; OUT/SHA256SUMS is then
# rewritten for every package in OUT. The same sources, build and
# SOURCE_DATE_EPOCH give the same bytes. The work is the frame's packaging
# (frame/packaging/), which drivers made with new-driver share.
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

# What the build's systemepc_install_driver() wrote of this driver.
packaging_driver_env "$build"
[ "$name" = systemepc ] || die "$build is not a configured build of systemepc"
[ -n "$debian" ] || die "$build names no Debian files of systemepc (drivers/systemepc/packaging/debian)"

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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

# This project's own components, the driver kit only where the build
# installs one (Linux); the library's is the driver's, packaged by
# package-driver.
components=(development tools documentation)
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
[ -f "$work/components/development/usr/$libdir/pkgconfig/systemepc.pc" ] ||
  die "$build installs no $libdir/pkgconfig/systemepc.pc"

# The library's package and the archive of the whole tree, as every
# driver's: the archive with this project's components too.
also=()
for component in "${components[@]}" "${optional[@]}"; do also+=(--archive-also "$component"); done
DRIVER_MAINTAINER=$maintainer bash "$packaging_dir/package-driver" "${also[@]}" \
  "$build" "$target" "$work/out" || exit 1
rm -f "$work/out/SHA256SUMS"

if [ "$system" = linux ]; then
  arch=$(packaging_deb_arch "$libdir")
  library_package=$(packaging_driver_package "$name")
  library_deb=$work/out/${library_package}_${version}_$arch.deb
  [ -f "$library_deb" ] || die "package-driver made no $(basename "$library_deb")"
  # deb PACKAGE SECTION MULTI_ARCH DEPENDS_ALSO RECOMMENDS SUGGESTS OVERRIDES SUMMARY DESCRIPTION
  #     COMPONENT...
  # Depends: what the ELF files need, then DEPENDS_ALSO; OVERRIDES: the
  # block of the frame's lintian overrides the package gets, or "".
  deb() {
    local package=$1 section=$2 multi_arch=$3 depends_also=$4 recommends=$5 suggests=$6
    local overrides=$7 summary=$8 description=$9
    shift 9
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
    [ -n "$overrides" ] && packaging_overrides "$overrides" "$package" "$name" "$stage"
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
    packaging_deb "$stage" "$work/out/${package}_${version}_$arch.deb" "$fields"
  }

  # The paragraph on the driver, the library package's (its description
  # file, after the synopsis).
  about=$(sed 1d "$debian/description" | tr '\n' ' ' | sed 's/ *$//')
  synopsis=$(sed -n 1p "$debian/description")
  # What building a driver with the kit needs: CMake 3.25 for its presets,
  # Ninja, the compilers, readelf, and the headers the frame compiles in;
  # for the Windows DLLs mingw-w64 and llvm-dlltool, for their tests Wine,
  # for a release zip.
  kit_depends="$library_package (= $version), cmake (>= 3.25), ninja-build, g++, binutils, \
libfast-float-dev, libdragonbox-dev"
  deb libsystemepc-dev libdevel same "$kit_depends" "" "mingw-w64, llvm, wine, zip" kit \
    "$synopsis - development files" \
    "$about This package holds the C header, the pkg-config file, the CMake package, the README, \
the pages of documentation and example hosts, and the kit for drivers of one's own: the frame \
every driver of this interface is built on, its project template and systemepc-new-driver, which \
makes a new driver project." \
    development documentation kit
  deb systemepc-tools utils foreign "" "$library_package" "" "" \
    "probe for drivers of the systemepc interface" \
    "$about This package holds systemepc-probe, which shows, watches, calls, checks any \
driver of this interface and replays traces against it, and libsystemepc_trace.so, which a host \
loads in the driver's place to have every call written to a trace file." tools

  # The probe and the tracer ask for no more than the library (whose floor,
  # glibc 2.17, package-driver checks).
  library_depends=$(dpkg-deb -f "$library_deb" Depends)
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
