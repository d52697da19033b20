#!/usr/bin/env bash
# Builds the @NAME@ driver in Release for each target and packages it with
# the frame's packaging (packaging/package-driver of the frame the build
# found): out/release/ gets, for each Linux target, a .deb and a .tar.gz,
# for each Windows target a .zip, each named by the project's name and
# version (CMakeLists.txt), and SHA256SUMS. Two runs with the same sources
# and SOURCE_DATE_EPOCH give the same bytes. Name presets to package only
# those (default: linux mingw-i686 mingw-x86_64).
#
# What the presets and their packages need (as scripts/test.sh, and zip for
# the Windows ones, dpkg-dev for the .deb) is installed when run as root
# (Debian packages), else named.
#
# Environment: SOURCE_DATE_EPOCH, the time of every packaged file (default:
# the newest commit's time, else now); DRIVER_MAINTAINER, the .deb's
# Maintainer field.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/requirements.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux mingw-i686 mingw-x86_64)
for preset in "${presets[@]}"; do
  case $preset in
    linux | linux-i686 | linux-aarch64 | linux-armhf | mingw-i686 | mingw-x86_64) ;;
    *)
      echo "scripts/release.sh: no preset '$preset'" >&2
      exit 1
      ;;
  esac
done
need_packages --release "${presets[@]}"

out=$PWD/out/release
staging=$PWD/out/release.partial
rm -rf "$staging"
mkdir -p "$staging"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

for preset in "${presets[@]}"; do
  case $preset in
    linux) target=linux-x86_64 ;;
    linux-i686 | linux-aarch64 | linux-armhf) target=$preset ;;
    mingw-i686) target=windows-i686 ;;
    mingw-x86_64) target=windows-x86_64 ;;
    *)
      echo "scripts/release.sh: no preset '$preset'" >&2
      exit 1
      ;;
  esac
  echo "== $preset"
  build=out/release-build/$preset
  cmake --preset "$preset" -B "$build" >/dev/null
  cmake --build "$build"
  frame=$(sed -n "s/^frame='\(.*\)'$/\1/p" "$build/package_files/driver.env")
  bash "$frame/packaging/package-driver" "$build" "$target" "$staging"
done

rm -rf "$out"
mv "$staging" "$out"
echo "== $out"
(cd "$out" && ls -1)
