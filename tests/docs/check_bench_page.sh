#!/usr/bin/env bash
# scripts/bench.sh writes the performance page from a run's JSON: one quick
# run of the benchmarks (each measured once, no timing looked at), then the
# script on its JSON. The page has its own heading, then exactly the tables
# the script printed, with their heading.
#   check_bench_page.sh BENCH_PROGRAM WORK
set -euo pipefail
bench=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work"
env -u DISPLAY -u WAYLAND_DISPLAY "$bench" --benchmark_min_time=0 \
  --benchmark_out="$work/results.json" --benchmark_out_format=json >/dev/null
BENCH_JSON="$work/results.json" BENCH_PAGE="$work/page/performance.md" \
  bash "$root/scripts/bench.sh" out/linux "$work/out" >"$work/printed.md"

fail() { echo "check_bench_page: $*" >&2; exit 1; }
page=$work/page/performance.md
[ -s "$work/printed.md" ] || fail "bench.sh printed nothing"
[ -f "$page" ] || fail "bench.sh wrote no page"
[ "$(head -n 1 "$page")" = "# Performance" ] || fail "the page does not start with '# Performance'"
heading=$(head -n 1 "$work/printed.md")
case $heading in "## "*) ;; *) fail "what bench.sh prints starts with '$heading', not a heading" ;; esac
# The printed tables, heading first, are the end of the page, byte for byte.
lines=$(wc -l <"$work/printed.md")
tail -n "$lines" "$page" | cmp -s - "$work/printed.md" ||
  fail "the page's tables are not what bench.sh printed"
grep -q '^| `empty_call(1)` |' "$page" || fail "the page has no baseline table"
echo "ok: $page"
