#!/usr/bin/env bash
# Runs every test: installs what is missing (as root), starts a virtual X
# display and a fresh Wine prefix, then configures, builds and tests each of
# the eight targets through its workflow preset, and the ThreadSanitizer
# build of the tests of calls from many threads.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev
          libfast-float-dev libdragonbox-dev clang libclang-rt-14-dev clang-format valgrind locales
          # 32-bit x86, 64-bit and 32-bit ARM Linux, and qemu-user to run the ARM tests
          g++-i686-linux-gnu g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user
          libc6:i386 libstdc++6:i386 libgcc-s1:i386 libc6-dbg:i386
          # Windows, under Wine, and the X display the notices show on
          mingw-w64 wine wine32 wine64 xvfb x11-utils zenity xdotool
          # the example hosts, the README's host snippets and what packaging tests need
          # (lintian; the keyring that Debian 11's C library is fetched with, for the
          # old-glibc test)
          fpc python3 python3-cffi luajit ruby libffi-platypus-perl dpkg-dev file zip unzip
          pkgconf lintian debian-archive-keyring
          # the Windows import library for Microsoft linkers, and a linker to test it
          llvm lld)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node.js and npm for the Node host: the distribution's, unless a node is
  # already on PATH (its own npm comes with it).
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The French numeric locale for the locale-independence tests.
ensure_french_locale() {
  locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$' && return
  [ "$(id -u)" -eq 0 ] || return 0
  sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen 2>/dev/null || true
  grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'fr_FR.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
}

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return; }
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  exit 1
}

start_wine() {
  export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >"$work/wineboot.log" 2>&1
  wineserver -w
}

install_missing
ensure_french_locale
start_display
start_wine

CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
CTEST_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
for preset in linux linux-i686 linux-aarch64 linux-armhf mingw-i686 mingw-x86_64 asan tsan fuzz; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
