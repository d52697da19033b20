#!/usr/bin/env bash
# Builds every packaged target in Release without the tests and packages it
# with scripts/package.sh: out/release/ gets, for each Linux target, three
# .deb and a .tar.gz, for each Windows target a .zip, and SHA256SUMS. Two
# runs with the same sources and SOURCE_DATE_EPOCH give the same bytes,
# whatever folders they run in.
#
# What it lacks it installs with apt-get, which needs Debian (or a
# derivative) and root; elsewhere install the tools yourself and pass
# --no-install. When something is missing and cannot be installed it stops
# with one line naming it. out/release/ is replaced only once every package
# is made.
#
# Usage: release.sh [--no-install] [--out DIR] [--build-dir DIR] [--target PRESET]...
#   --no-install       never install packages, only name what is missing
#   --out DIR          where the packages go (default: out/release)
#   --build-dir DIR    the build folders, one per target (default: out/release-build)
#   --target PRESET    build only this target (linux, linux-i686, linux-aarch64,
#                      linux-armhf, mingw-i686, mingw-x86_64); may be repeated
# Environment: JOBS, parallel build jobs (default: the number of CPUs);
# SOURCE_DATE_EPOCH (default: the newest commit's time) and
# SYSTEMEPC_MAINTAINER, as scripts/package.sh reads them.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# shellcheck source=../frame/packaging/packaging.sh
. "$source_dir/frame/packaging/packaging.sh"

usage="usage: release.sh [--no-install] [--out DIR] [--build-dir DIR] [--target PRESET]..."
# preset:name in the packages' file names.
all_targets=(linux:linux-x86_64 linux-i686:linux-i686 linux-aarch64:linux-aarch64
             linux-armhf:linux-armhf mingw-i686:windows-i686 mingw-x86_64:windows-x86_64)

install=yes
out=$source_dir/out/release
build_root=$source_dir/out/release-build
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-install) install=no ;;
    --out) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; out=$(realpath -m "$2"); shift ;;
    --build-dir)
      [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
      build_root=$(realpath -m "$2")
      shift
      ;;
    --target)
      found=""
      for target in "${all_targets[@]}"; do
        [ "${target%%:*}" = "${2:-}" ] && found=$target
      done
      [ -n "$found" ] || { echo "release.sh: no target '${2:-}'; $usage" >&2; exit 2; }
      targets+=("$found")
      shift
      ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# What the builds and the packaging run, each with its Debian package.
needs=(cmake:cmake ninja:ninja-build gcc:gcc g++:g++ readelf:binutils
       dpkg-deb:dpkg dpkg-architecture:dpkg-dev dpkg-parsechangelog:dpkg-dev gzip:gzip
       zip:zip sha256sum:coreutils
       i686-linux-gnu-gcc:gcc-i686-linux-gnu i686-linux-gnu-g++:g++-i686-linux-gnu
       aarch64-linux-gnu-gcc:gcc-aarch64-linux-gnu aarch64-linux-gnu-g++:g++-aarch64-linux-gnu
       arm-linux-gnueabihf-gcc:gcc-arm-linux-gnueabihf
       arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf
       i686-w64-mingw32-gcc-posix:mingw-w64 i686-w64-mingw32-g++-posix:mingw-w64
       i686-w64-mingw32-windres:mingw-w64 i686-w64-mingw32-dlltool:mingw-w64
       x86_64-w64-mingw32-gcc-posix:mingw-w64 x86_64-w64-mingw32-g++-posix:mingw-w64
       x86_64-w64-mingw32-windres:mingw-w64 x86_64-w64-mingw32-dlltool:mingw-w64
       llvm-dlltool:llvm /usr/include/fast_float/fast_float.h:libfast-float-dev)

missing=()
packages=()
find_missing() {
  missing=()
  packages=()
  local need what package
  for need in "${needs[@]}"; do
    what=${need%:*}
    package=${need##*:}
    if [[ $what == /* ]]; then
      [ -e "$what" ] && continue
    else
      command -v "$what" >/dev/null 2>&1 && continue
    fi
    missing+=("$what (package $package)")
    [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
  done
}

die_missing() {
  local list
  list=$(printf '%s, ' "${missing[@]}")
  echo "release.sh: missing ${list%, }$1" >&2
  exit 1
}

find_missing
if [ ${#missing[@]} -gt 0 ]; then
  [ "$install" = yes ] || die_missing ""
  command -v apt-get >/dev/null 2>&1 ||
    die_missing "; this script installs with apt-get (Debian): install them and run it with --no-install"
  [ "$(id -u)" -eq 0 ] || die_missing "; run as root to install them with apt-get, or install them and pass --no-install"
  mkdir -p "$build_root"
  echo "installing: ${packages[*]}"
  {
    apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}"
  } >"$build_root/apt.log" 2>&1 || true
  find_missing
  [ ${#missing[@]} -eq 0 ] || die_missing "; apt-get could not install them (see $build_root/apt.log)"
fi

jobs=${JOBS:-$(nproc)}
# One epoch for every target, as the frame's packaging chooses it.
SOURCE_DATE_EPOCH=$(packaging_epoch "$source_dir")
export SOURCE_DATE_EPOCH
mkdir -p "$build_root" "$(dirname "$out")"
staging=$(mktemp -d "$out.partial.XXXXXX")
trap 'rm -rf "$staging"' EXIT

# step LOG WHAT COMMAND...: the command's output goes to LOG, shown on failure.
step() {
  local log=$1 what=$2
  shift 2
  if ! "$@" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "release.sh: $what failed (log: $log)" >&2
    exit 1
  fi
}

for target in "${targets[@]}"; do
  preset=${target%%:*}
  name=${target#*:}
  dir=$build_root/$preset
  log=$build_root/$preset.log
  : >"$log"
  echo "== $name"
  step "$log" "configuring $preset" cmake --preset "$preset" -B "$dir" -DSYSTEMEPC_BUILD_TESTS=OFF
  step "$log" "building $preset" cmake --build "$dir" -j "$jobs"
  step "$log" "packaging $preset" bash scripts/package.sh "$dir" "$name" "$staging"
done

# The new release replaces the old one in one move.
chmod 0755 "$staging"
rm -rf "$out.old"
[ -e "$out" ] && mv "$out" "$out.old"
mv "$staging" "$out"
rm -rf "$out.old"
echo "== $out"
(cd "$out" && ls -1)
