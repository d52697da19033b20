#!/usr/bin/env bash
# Runs the benchmarks of every entry point against their baselines in one
# run, keeps the JSON and prints the table of ratios of medians.
#   scripts/bench.sh [build dir, default out/linux] [output dir, default out/bench]
# Measurements, not tests: nothing here fails on a missed target.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-out/linux}
out=${2:-out/bench}
repetitions=${BENCH_REPETITIONS:-9}

if [ ! -f "$build/CMakeCache.txt" ]; then
  if [ "$build" = out/linux ]; then
    cmake --preset linux >/dev/null
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
fi
cmake --build "$build" --target systemepc_bench

mkdir -p "$out"
# One CPU for the whole run, and the repetitions of all benchmarks
# interleaved, so that a busy machine weighs on baselines and entry points
# alike.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${BENCH_CPU:-1}"); fi
# No window system: the calibration notice answers at once.
env -u DISPLAY -u WAYLAND_DISPLAY "${pin[@]}" "$build/bin/systemepc_bench" \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
  --benchmark_out="$out/results.json" --benchmark_out_format=json >"$out/console.txt"
python3 scripts/bench_ratios.py "$out/results.json" | tee "$out/ratios.md"
echo "JSON: $out/results.json, table: $out/ratios.md" >&2
