#!/usr/bin/env bash
# Builds the @NAME@ driver for this machine and shows it through the probe:
# its title, detail and every channel with its value. Arguments go to the
# probe: --watch, --call NAME ARG..., --check.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux >/dev/null
cmake --build --preset linux
exec out/linux/bin/systemepc-probe out/linux/bin/lib@NAME@.so "$@"
