#!/usr/bin/env bash
# Without a library argument the installed probe (and the installed Python
# example, given PYTHON) loads libsystemepc.so from its own folder, else the
# one the system's library search finds: checked from the install tree in
# PREFIX, whose library is in LIBDIR, not beside the probe (under EMULATOR
# when cross building).
#
# Usage: default_search.sh PREFIX LIBDIR OTHER PYTHON -- EMULATOR...
#   OTHER   a shared library that is not a driver, offered on LD_LIBRARY_PATH
#           under the driver's name where the one beside must win
#   PYTHON  the interpreter for the Python example, or "" to leave it out
set -uo pipefail
prefix=$1
libdir=$2
other=$3
python=$4
shift 5
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=0
fail() {
  echo "default_search: $*" >&2
  problems=$((problems + 1))
}
# run WHAT LIBRARY_PATH COMMAND...: runs it with LD_LIBRARY_PATH set to
# LIBRARY_PATH, or unset for "", keeping its output in $work/out.
run() {
  local what=$1 path=$2
  shift 2
  if [ -n "$path" ]; then
    env LD_LIBRARY_PATH="$path" "$@" >"$work/out" 2>&1
  else
    env -u LD_LIBRARY_PATH "$@" >"$work/out" 2>&1
  fi
  status=$?
  echo "$what: exit status $status, $(tail -n 1 "$work/out")"
}
# probe WHAT LIBRARY_PATH PROGRAM ARG...: a program built for the target,
# under the emulator if any. qemu-user gives the program the variables its
# -E options set, later ones winning over the toolchain's own.
probe() {
  local what=$1 path=$2
  shift 2
  if [ ${#emulator[@]} -gt 0 ] && [[ $(basename "${emulator[0]}") == qemu-* ]] && [ -n "$path" ]; then
    local i existing=""
    for ((i = 0; i + 1 < ${#emulator[@]}; i++)); do
      if [ "${emulator[i]}" = -E ] && [[ ${emulator[i + 1]} == LD_LIBRARY_PATH=* ]]; then
        existing=${emulator[i + 1]#LD_LIBRARY_PATH=}
      fi
    done
    run "$what" "$path" "${emulator[@]}" -E "LD_LIBRARY_PATH=$path${existing:+:$existing}" "$@"
  else
    run "$what" "$path" "${emulator[@]}" "$@"
  fi
}
probe=$prefix/bin/systemepc-probe
library=$prefix/$libdir/libsystemepc.so

# Found by the loader's search: the library's folder on LD_LIBRARY_PATH.
probe "probe, library on LD_LIBRARY_PATH" "$prefix/$libdir" "$probe" --check
grep -Eq '^[0-9]+ passed, 0 failed$' <<<"$(tail -n 1 "$work/out")" ||
  fail "the probe did not find the library through LD_LIBRARY_PATH:$(cat "$work/out")"

# Found beside the probe, with nothing on LD_LIBRARY_PATH; and before the
# loader's search, which offers a file of the same name that is no driver.
mkdir "$work/beside" "$work/other"
cp "$probe" "$library" "$work/beside/"
cp "$other" "$work/other/libsystemepc.so"
probe "probe, library beside it" "" "$work/beside/systemepc-probe" --call titre
[ "$status" -eq 0 ] || fail "the probe did not find the library beside it: $(cat "$work/out")"
probe "probe, library beside it and another on LD_LIBRARY_PATH" "$work/other" \
  "$work/beside/systemepc-probe" --call titre
[ "$status" -eq 0 ] || fail "the probe did not take the library beside it first: $(cat "$work/out")"

# Neither: the probe names the file beside it that it looked for. Left out
# where this machine's loader knows a libsystemepc.so of its own.
if ldconfig -p 2>/dev/null | grep -q 'libsystemepc\.so '; then
  echo "probe, no library: left out (this machine has libsystemepc.so installed)"
else
  probe "probe, no library" "" "$probe" --call titre
  if [ "$status" -ne 2 ] || ! grep -qF "cannot load '$prefix/bin/libsystemepc.so'" "$work/out"; then
    fail "without a library found, wanted status 2 and the file beside the probe named: $(cat "$work/out")"
  fi
fi

if [ -n "$python" ]; then
  host=$prefix/share/doc/systemepc/examples/python/host.py
  run "Python example, library on LD_LIBRARY_PATH" "$prefix/$libdir" "$python" "$host"
  [ "$status" -eq 0 ] || fail "the Python example did not find the library: $(cat "$work/out")"
  cp "$host" "$work/beside/host.py"
  run "Python example, library beside it" "" "$python" "$work/beside/host.py"
  [ "$status" -eq 0 ] || fail "the Python example did not find the library beside it: $(cat "$work/out")"
fi

[ "$problems" -eq 0 ]
