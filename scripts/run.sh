#!/usr/bin/env bash
# Builds the driver for this machine and shows it at work: the probe host
# loads it, prints its title, detail and every channel with its value.
# Installs what the build needs when it is missing (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libfast-float-dev libdragonbox-dev)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Where dpkg keeps no record (another distribution), the build says what it lacks.
command -v dpkg-query >/dev/null 2>&1 && install_missing
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSYSTEMEPC_BUILD_TESTS=OFF >/dev/null
cmake --build build
exec build/bin/systemepc-probe "$@"
