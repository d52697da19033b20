#!/usr/bin/env bash
# Builds the driver for this machine and shows it at work: the probe host
# loads it, prints its title, detail and every channel with its value.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSYSTEMEPC_BUILD_TESTS=OFF >/dev/null
cmake --build build
exec build/bin/systemepc-probe "$@"
