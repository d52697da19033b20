#!/bin/sh
# Runs one host program for CTest and checks how it ended.
#
# Usage: run_host.sh EXIT PATTERN [--requires FILE] -- COMMAND [ARGUMENT...]
#   EXIT     the exit status wanted: 0, or the host's status for bad input
#   PATTERN  for a non-zero EXIT: standard error must be exactly one line, and
#            match this extended regular expression (ignored for EXIT 0, where
#            standard error must be empty)
#   --requires FILE  a file the run needs (node.exe); without it the test is
#            skipped
#
# A COMMAND that cannot be found, a missing required file and a host that ends
# with status 77 (its FFI module is not installed) make the test skipped
# (status 77, the tests' SKIP_RETURN_CODE). Output goes to files, not pipes:
# node.exe under Wine fails with EBADF on a pipe.
set -u
wanted_exit=$1
pattern=$2
shift 2
while [ "$1" = --requires ]; do
  if [ ! -e "$2" ]; then
    echo "skipped: $2 is not there"
    exit 77
  fi
  shift 2
done
[ "$1" = -- ] && shift
if ! command -v "$1" >/dev/null 2>&1; then
  echo "skipped: $1 not found"
  exit 77
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$@" >"$work/out" 2>"$work/err" </dev/null
status=$?
# Lines that Wine itself may write are not the host's.
grep -Ev '^(wine: |[0-9a-f]+:(fixme|err|warn|trace):)' "$work/err" >"$work/host_err"
cat "$work/out"
cat "$work/host_err" >&2
[ "$status" -eq 77 ] && exit 77

problems=""
[ "$status" -eq "$wanted_exit" ] || problems="$problems; exit status $status, expected $wanted_exit"
lines=$(wc -l <"$work/host_err")
if [ "$wanted_exit" -eq 0 ]; then
  [ -s "$work/host_err" ] && problems="$problems; standard error is not empty"
else
  [ "$lines" -eq 1 ] && [ "$(tail -c 1 "$work/host_err" | od -An -c | tr -d ' ')" = '\n' ] ||
    problems="$problems; standard error is not exactly one line"
  grep -Eq -- "$pattern" "$work/host_err" ||
    problems="$problems; standard error does not match '$pattern'"
fi
if [ -n "$problems" ]; then
  echo "run_host: ${problems#; }"
  exit 1
fi
exit 0
