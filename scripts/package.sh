#!/usr/bin/env bash
# Packages one built target: what `cmake --install` lays out (stripped), as
#   Linux:   three .deb (libsystemepc1: the library; libsystemepc-dev: header,
#            package files, README and example hosts; systemepc-tools: the
#            probe, its manual page and the tracer), each with the copyright file and
#            changelog of packaging/debian/ and its lintian overrides, and a
#            .tar.gz of the whole tree;
#   Windows: a .zip of the whole tree;
# every file name carrying the version and TARGET. An archive holds LICENSE
# at its top and package files that work wherever it is unpacked. The
# packages go into OUT only when all of them are made; OUT/SHA256SUMS is then
# rewritten for every package in OUT. The same sources, build and
# SOURCE_DATE_EPOCH give the same bytes.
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

die() {
  echo "package.sh: $*" >&2
  exit 1
}

[ $# -eq 3 ] || die "usage: package.sh BUILD_DIR TARGET OUT"
build=$1
target=$2
out=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)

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
for tool in "${needed[@]}" sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || die "missing $tool"
done

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)}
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

# Each component under <folder>/usr, stripped, manual pages compressed. Only
# the pkg-config file names the prefix (/usr); the archives get their own.
components=(runtime development tools documentation)
for component in "${components[@]}" archive; do
  DESTDIR="$work/components/$component" cmake --install "$build" --prefix /usr \
    --component "$component" --strip >/dev/null
  mkdir -p "$work/components/$component/usr"
done
for component in "${components[@]}"; do
  [ -n "$(ls -A "$work/components/$component/usr")" ] || die "$build installs nothing as $component"
done
find "$work/components" -path '*/usr/share/man/man*/*' -type f ! -name '*.gz' -exec gzip -9n {} +

# The whole tree, one top folder named as the archive, with LICENSE at its
# top and a pkg-config file whose prefix is its place relative to the file.
tree=$work/tree/$base
mkdir -p "$tree"
for component in "${components[@]}" archive; do
  cp -a "$work/components/$component/usr/." "$tree/"
done
cp "$source_dir/LICENSE" "$tree/LICENSE"
pc=$tree/$libdir/pkgconfig/systemepc.pc
[ -f "$pc" ] || die "$build installs no $libdir/pkgconfig/systemepc.pc"
up=$(echo "$libdir/pkgconfig" | sed 's|[^/][^/]*|..|g')
sed -i "s|^prefix=.*\$|prefix=\${pcfiledir}/$up|" "$pc"
chmod -R u=rwX,go=rX "$work/tree"
find "$work/tree" -exec touch -h -d "@$epoch" {} +

if [ "$system" = windows ]; then
  (cd "$work/tree" && find "$base" | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$work/out/$base.zip")
else
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$work/tree" \
    -cf - "$base" | gzip -9n >"$work/out/$base.tar.gz"

  # The Debian architecture of the multiarch folder the library is in.
  triplet=${libdir#lib/}
  arch=$(dpkg-architecture -t "$triplet" -qDEB_HOST_ARCH 2>/dev/null || true)
  if [ "$libdir" = "$triplet" ] || [ -z "$arch" ] ||
    [ "$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)" != "$triplet" ]; then
    die "the build's library folder is '$libdir', not lib/<multiarch triplet>" \
      "(configure with -DCMAKE_INSTALL_LIBDIR=lib/\$(dpkg-architecture -qDEB_HOST_MULTIARCH))"
  fi

  # The package that provides a library an ELF file needs, by its soname.
  package_of() {
    case $1 in
      libc.so.* | libdl.so.* | libm.so.* | libpthread.so.* | librt.so.* | ld-linux*.so.*)
        echo libc6 ;;
      libstdc++.so.6) echo libstdc++6 ;;
      libgcc_s.so.1) echo libgcc-s1 ;;
      *) return 1 ;;
    esac
  }

  # The lowest version of a package that defines a symbol version node: the
  # node itself for glibc, else the package's symbols file: the target's if
  # it is installed, else its cross-compiling copy's, else the build
  # machine's (a node has the same version on every architecture that has
  # it). Nothing for a node none of them knows: one of the target's own
  # (CXXABI_ARM_1.3.3), as old as its port.
  version_of() {
    local package=$1 node=$2 file found
    if [ "$package" = libc6 ]; then
      echo "${node#GLIBC_}"
      return
    fi
    for file in "/var/lib/dpkg/info/$package:$arch.symbols" \
      "/var/lib/dpkg/info/$package-$arch-cross.symbols" \
      "/var/lib/dpkg/info/$package:$(dpkg --print-architecture).symbols" \
      "/var/lib/dpkg/info/$package.symbols"; do
      [ -f "$file" ] || continue
      found=$(awk -v key="$node@$node" '$1 == key { print $2; exit }' "$file")
      if [ -n "$found" ]; then
        echo "$found"
        return
      fi
    done
  }

  # Depends for the ELF files of a staged package: for each library they
  # need, its package and the lowest version with every node they use.
  depends_of() {
    local stage=$1 file soname package node lowest
    declare -A wanted=() unknown=()
    while IFS= read -r -d '' file; do
      head -c 4 "$file" | grep -q "ELF" || continue
      for soname in $(readelf -d -W "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        package=$(package_of "$soname") || die "no package known for $soname, needed by ${file#"$stage"/}"
        wanted[$package]=${wanted[$package]:-}
      done
      while read -r soname node; do
        package=$(package_of "$soname") || continue
        [ "$node" = GLIBC_PRIVATE ] && die "${file#"$stage"/} uses GLIBC_PRIVATE"
        lowest=$(version_of "$package" "$node")
        if [ -z "$lowest" ]; then
          unknown[$package]+=" $node"
        elif [ -z "${wanted[$package]:-}" ] || dpkg --compare-versions "$lowest" gt "${wanted[$package]}"; then
          wanted[$package]=$lowest
        fi
      done < <(readelf -V -W "$file" |
        awk '/File:/ { for (i = 1; i < NF; i++) if ($i == "File:") f = $(i + 1) }
             /Name:/ && f != "" { for (i = 1; i < NF; i++) if ($i == "Name:") print f, $(i + 1) }')
    done < <(find "$stage" -type f -print0)
    local list=()
    for package in $(printf '%s\n' "${!wanted[@]}" | LC_ALL=C sort); do
      # The known nodes must decide: they are the newer ones.
      if [ -n "${unknown[$package]:-}" ] && [ -z "${wanted[$package]}" ]; then
        die "no version of $package known for${unknown[$package]} (no symbols file)"
      fi
      if [ -n "${wanted[$package]}" ]; then
        list+=("$package (>= ${wanted[$package]})")
      else
        list+=("$package")
      fi
    done
    local IFS=,
    local joined="${list[*]}"
    echo "${joined//,/, }"
  }

  # deb PACKAGE SECTION MULTI_ARCH DEPENDS_ALSO RECOMMENDS SUMMARY DESCRIPTION COMPONENT...
  # Depends: what the ELF files need, then DEPENDS_ALSO.
  deb() {
    local package=$1 section=$2 multi_arch=$3 depends_also=$4 recommends=$5 summary=$6
    local description=$7
    shift 7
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
    chmod -R u=rwX,go=rX "$stage"
    find "$stage/usr" -type f -name '*.so' -exec chmod 0644 {} +
    local depends
    depends=$(depends_of "$stage/usr")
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
Maintainer: $maintainer
Installed-Size: $(du -sk --apparent-size "$stage/usr" | cut -f1)
"
    [ -n "$depends" ] && fields+="Depends: $depends
"
    [ -n "$recommends" ] && fields+="Recommends: $recommends
"
    fields+="Section: $section
Priority: optional
Description: $summary
$(echo "$description" | fold -s -w 78 | sed 's/ *$//; s/^/ /')
"
    printf '%s' "$fields" >"$stage/DEBIAN/control"
    (cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
    [ "$package" = libsystemepc1 ] && echo "activate-noawait ldconfig" >"$stage/DEBIAN/triggers"
    chmod 0644 "$stage/DEBIAN/"*
    find "$stage" -exec touch -h -d "@$epoch" {} +
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$work/out/${package}_${version}_$arch.deb" \
      >/dev/null
  }

  about="systemepc is a measurement-system driver whose instrument is the PC: its clocks are \
the inputs, binary output 0 opens or closes the CD tray. Host programs load the library at run \
time and call its 99 entry points by name."
  deb libsystemepc1 libs same "" "" "driver of the PC as a measurement system" \
    "$about This package holds the library and the FFI declarations of its entry points." runtime
  deb libsystemepc-dev libdevel same "libsystemepc1 (= $version)" "" \
    "driver of the PC as a measurement system - development files" \
    "$about This package holds the C header, the pkg-config file, the CMake package, the README \
and example hosts." development documentation
  deb systemepc-tools utils foreign "" libsystemepc1 \
    "probe for drivers of the systemepc interface" \
    "$about This package holds systemepc-probe, which shows, watches, calls, checks any \
driver of this interface and replays traces against it, and libsystemepc_trace.so, which a host \
loads in the driver's place to have every call written to a trace file." tools

  # The library asks for nothing but the C library of glibc 2.17 or older,
  # and the probe and the tracer for no more than the library.
  c_library_only='^libc6 \(>= ([0-9.]+)\)$'
  library_depends=$(cat "$work/elf-depends-libsystemepc1")
  if ! [[ $library_depends =~ $c_library_only ]] ||
    dpkg --compare-versions "${BASH_REMATCH[1]}" gt 2.17; then
    die "the library needs more than libc6 (>= 2.17): $library_depends"
  fi
  floor=${BASH_REMATCH[1]}
  tools_depends=$(cat "$work/elf-depends-systemepc-tools")
  if ! [[ $tools_depends =~ $c_library_only ]] ||
    dpkg --compare-versions "${BASH_REMATCH[1]}" gt "$floor"; then
    die "the probe or the tracer needs more than the library's $library_depends: $tools_depends"
  fi
fi

mkdir -p "$out"
mv -f "$work/out/"* "$out/"
(cd "$out" && find . -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
  -printf '%P\n' | LC_ALL=C sort | xargs -r sha256sum >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
