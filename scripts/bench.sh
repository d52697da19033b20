#!/usr/bin/env bash
# Runs the benchmarks of every entry point against their baselines in one
# run, keeps the JSON, prints the table of ratios of medians and writes it
# as the performance page, docs/performance.md.
#   scripts/bench.sh [build dir, default out/linux] [output dir, default out/bench]
# BENCH_JSON=FILE takes the results of an earlier run instead of running the
# benchmarks (no build, no Windows run); BENCH_PAGE=FILE writes the page
# elsewhere. Measurements, not tests: nothing here fails on a missed target.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-out/linux}
out=${2:-out/bench}
repetitions=${BENCH_REPETITIONS:-9}
page=${BENCH_PAGE:-docs/performance.md}

# The page: its own heading and what it comes from, then the tables as
# printed, headings and all.
write_page() {
  mkdir -p "$(dirname "$page")"
  {
    echo "# Performance"
    echo
    echo "Written by \`scripts/bench.sh\` (Google Benchmark, \`bench/\`): every entry point called"
    echo "through a pointer from the loaded library, against baselines measured in the same run."
    echo "Run it again to bring this page up to date."
    echo
    cat "$out/ratios.md"
  } >"$page"
  echo "page: $page" >&2
}

if [ -n "${BENCH_JSON:-}" ]; then
  mkdir -p "$out"
  python3 scripts/bench_ratios.py "$BENCH_JSON" | tee "$out/ratios.md"
  write_page
  exit 0
fi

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

# The Windows DLLs under Wine, where their builds and Wine are at hand
# (BENCH_WINDOWS=0 leaves them out): the entry points that need no platform
# service against empty exported calls of the same conventions.
if [ "${BENCH_WINDOWS:-1}" != 0 ] && command -v wine >/dev/null; then
  for preset in mingw-i686 mingw-x86_64; do
    [ -f "out/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    cmake --build "out/$preset" --target systemepc_bench_windows >/dev/null
    bin=out/$preset/bin
    WINEDEBUG=-all "${pin[@]}" wine "$bin/systemepc_bench_windows.exe" "$bin/systemepc.dll" \
      "$bin/systemepc_bench_empty_windows.dll" "$repetitions" >"$out/$preset.txt"
    { echo; python3 scripts/bench_windows_ratios.py "$preset" "$out/$preset.txt"; } |
      tee -a "$out/ratios.md"
  done
fi
write_page
echo "JSON: $out/results.json, table: $out/ratios.md" >&2
