#!/usr/bin/env bash
# Builds the @NAME@ driver for Linux and both Windows targets and runs each
# build's tests through CTest: the core's unit test, the host test and the
# probe's conformance pass, under Wine for the DLLs. Name presets to run
# only those (scripts/test.sh linux mingw-i686); linux-i686, linux-aarch64
# and linux-armhf are there too (the ARM tests run under qemu-user).
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux mingw-i686 mingw-x86_64)

need() {
  command -v "$1" >/dev/null && return
  echo "scripts/test.sh: $1 not found ($2); or name the presets to run, e.g. scripts/test.sh linux" >&2
  exit 1
}

# Wine quiet and without its Mono and Gecko installers; the prefix given in
# WINEPREFIX, else one of this project's own, made once (about a minute).
wine_ready=no
prepare_wine() {
  [ $wine_ready = no ] || return 0
  need wine "Debian: apt-get install wine wine32 wine64"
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
  case $preset in
    linux) ;;
    linux-i686) need i686-linux-gnu-g++ "Debian: apt-get install g++-i686-linux-gnu" ;;
    linux-aarch64)
      need aarch64-linux-gnu-g++ "Debian: apt-get install g++-aarch64-linux-gnu"
      need qemu-aarch64 "Debian: apt-get install qemu-user"
      ;;
    linux-armhf)
      need arm-linux-gnueabihf-g++ "Debian: apt-get install g++-arm-linux-gnueabihf"
      need qemu-arm "Debian: apt-get install qemu-user"
      ;;
    mingw-i686)
      need i686-w64-mingw32-g++-posix "Debian: apt-get install mingw-w64"
      prepare_wine
      ;;
    mingw-x86_64)
      need x86_64-w64-mingw32-g++-posix "Debian: apt-get install mingw-w64"
      prepare_wine
      ;;
    *)
      echo "scripts/test.sh: no preset '$preset' (linux, linux-i686, linux-aarch64, linux-armhf," \
        "mingw-i686, mingw-x86_64)" >&2
      exit 1
      ;;
  esac
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
