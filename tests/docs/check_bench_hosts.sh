#!/usr/bin/env bash
# scripts/bench_hosts.sh runs each runtime's program once (a few calls each,
# no time looked at) and writes its page: a row for every way of every
# runtime that is installed, each with a number.
#   check_bench_hosts.sh BUILD WORK
set -euo pipefail
build=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work"
page=$work/host-costs.md
BENCH_HOSTS_BUILT=1 BENCH_HOSTS_PAGE=$page bash "$root/scripts/bench_hosts.sh" "$build" 20 2>"$work/log" ||
  { cat "$work/log" >&2; echo "check_bench_hosts: bench_hosts.sh failed" >&2; exit 1; }
fail() { echo "check_bench_hosts: $*" >&2; cat "$page" >&2; exit 1; }
[ "$(head -n 1 "$page")" = "# What a call costs from each runtime" ] || fail "no heading"
rows() { grep -c "^| $1 | .* | [0-9][0-9.]* | [0-9.]* |$" "$page" || true; }
PATH=/usr/bin:$PATH
check() {  # check RUNTIME WAYS INSTALLED
  if [ "$3" = yes ]; then
    [ "$(rows "$1")" = "$2" ] || fail "'$1' has $(rows "$1") rows, not $2"
  else
    grep -q "^Not measured: .*$1" "$page" || fail "'$1' is neither measured nor said missing"
  fi
}
has() { command -v "$1" >/dev/null && echo yes || echo no; }
check "Python ctypes" 2 "$(has python3)"
check "Python cffi" 2 "$(python3 -c 'import cffi' 2>/dev/null && echo yes || echo no)"
check LuaJIT 3 "$(has luajit)"
# koffi comes from npm's registry, which a machine may not reach.
if grep -q '^Not measured: .*Node.js koffi (npm could not fetch koffi)' "$page"; then
  echo "Node.js koffi: left out (npm could not fetch koffi)"
else
  check "Node.js koffi" 6 "$( [ "$(has node)" = yes ] && [ "$(has npm)" = yes ] && echo yes || echo no)"
fi
check "Free Pascal" 3 "$(has fpc)"
check "Ruby Fiddle" 5 "$(has ruby)"
check "Perl FFI::Platypus" 3 "$(perl -MFFI::Platypus -e 1 2>/dev/null && echo yes || echo no)"
echo "ok: $page"
