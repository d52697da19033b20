# What the @NAME@ project's scripts need, sourced by them: need_cmake stops
# with one line where CMake is older than its presets ask (3.25);
# need_packages PRESET... installs what the presets need (Debian packages,
# as root) or, run as another user, names them and stops.

# cmake 3.25 or later, or one line and exit status 1.
need_cmake() {
  local version
  version=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9]*\.[0-9]*\).*/\1/p')
  if [ -z "$version" ]; then
    echo "$0: cmake not found: CMake 3.25 or later is needed (Debian: apt-get install cmake)" >&2
    exit 1
  fi
  if [ "$(printf '%s\n3.25\n' "$version" | sort -V | head -n 1)" != 3.25 ]; then
    echo "$0: CMake $version is older than 3.25, which the presets need (Debian 12 or later has it; or cmake.org)" >&2
    exit 1
  fi
}

# The Debian packages a preset needs: for every build, the compiler, Ninja,
# the frame's number conversions and Python for the instrument's simulator.
packages_of() {
  local preset=$1
  echo cmake ninja-build g++ python3 libfast-float-dev libdragonbox-dev
  case $preset in
    linux-i686) echo g++-i686-linux-gnu libc6:i386 ;;
    linux-aarch64) echo g++-aarch64-linux-gnu qemu-user ;;
    linux-armhf) echo g++-arm-linux-gnueabihf qemu-user ;;
    mingw-i686) echo mingw-w64 llvm wine wine32 ;;
    mingw-x86_64) echo mingw-w64 llvm wine wine64 ;;
  esac
}

# need_packages [--release] PRESET...: every package the presets need (with
# --release, what the packaging needs too) installed, or stop.
need_packages() {
  local release=no wanted=() wanted_now=() missing=() p
  if [ "${1:-}" = --release ]; then
    release=yes
    shift
  fi
  for p in "$@"; do
    read -r -a wanted_now <<<"$(packages_of "$p")"
    wanted+=("${wanted_now[@]}")
    if [ $release = yes ]; then
      case $p in
        linux*) wanted+=(dpkg-dev binutils) ;;
        mingw*) wanted+=(zip) ;;
      esac
    fi
  done
  command -v dpkg-query >/dev/null 2>&1 || {
    need_cmake
    return 0
  }
  for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "$0: missing packages (as root: apt-get install ${missing[*]})" >&2
      exit 1
    fi
    echo "== installing: ${missing[*]}"
    case " ${missing[*]} " in *:i386*) dpkg --add-architecture i386 ;; esac
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
      >/dev/null
  fi
  need_cmake
}
