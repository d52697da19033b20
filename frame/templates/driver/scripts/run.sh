#!/usr/bin/env bash
# Builds the @NAME@ driver for this machine and shows it through the probe:
# its title, detail and every channel with its value, read from the
# instrument's simulator (tests/simulator.py), started for the probe and
# stopped after it. Arguments go to the probe: --watch, --call NAME ARG...,
# --check. Needs CMake 3.25, Ninja, g++, Python and the fast_float headers
# (Debian: apt-get install cmake ninja-build g++ python3 libfast-float-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/requirements.sh
need_cmake
cmake --preset linux >/dev/null
cmake --build --preset linux
if [ -f tests/simulator.py ]; then
  python3 tests/simulator.py start out/linux/instrument >/dev/null
  trap 'python3 tests/simulator.py stop out/linux/instrument' EXIT
fi
status=0
out/linux/bin/systemepc-probe out/linux/bin/lib@NAME@.so "$@" || status=$?
exit $status
