#!/usr/bin/env bash
# Builds the @NAME@ driver for Linux and both Windows targets and runs each
# build's tests through CTest: the core's unit test, the host test and the
# probe's conformance pass, under Wine for the DLLs. Name presets to run
# only those (scripts/test.sh linux mingw-i686); linux-i686, linux-aarch64
# and linux-armhf are there too (the ARM tests run under qemu-user).
# What the presets need (CMake 3.25, Ninja, g++, Python, the fast_float and
# dragonbox headers; mingw-w64, llvm and Wine for Windows) is installed when
# run as root (Debian packages), else named.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/requirements.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux mingw-i686 mingw-x86_64)
for preset in "${presets[@]}"; do
  case $preset in
    linux | linux-i686 | linux-aarch64 | linux-armhf | mingw-i686 | mingw-x86_64) ;;
    *)
      echo "scripts/test.sh: no preset '$preset' (linux, linux-i686, linux-aarch64, linux-armhf," \
        "mingw-i686, mingw-x86_64)" >&2
      exit 1
      ;;
  esac
done
need_packages "${presets[@]}"

# Wine quiet and without its Mono and Gecko installers; the prefix given in
# WINEPREFIX, else one of this project's own, made once (about a minute).
wine_ready=no
prepare_wine() {
  [ $wine_ready = no ] || return 0
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  export WINEPREFIX=${WINEPREFIX:-$PWD/out/wineprefix}
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    echo "== making the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  wine_ready=yes
}

for preset in "${presets[@]}"; do
  case $preset in mingw-*) prepare_wine ;; esac
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
