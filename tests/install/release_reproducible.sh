#!/usr/bin/env bash
# Two releases of the TARGETs (release.sh presets), each from its own copy of
# the sources into its own build folders, with one SOURCE_DATE_EPOCH: their
# SHA256SUMS, and so every file, must be the same. The tools are not
# installed (--no-install): where one is missing the test is skipped (77).
#
# Usage: release_reproducible.sh SOURCE_DIR WORK TARGET...
set -uo pipefail
source_dir=$1
work=$2
shift 2
targets=()
for target in "$@"; do targets+=(--target "$target"); done

rm -rf "$work"
mkdir -p "$work"
export SOURCE_DATE_EPOCH=1798113600
# Folders of different names and depths for the two runs.
for run in first second/of/two; do
  copy=$work/$run/sources
  mkdir -p "$copy"
  (cd "$source_dir" && tar --exclude=./out --exclude='./build*' --exclude=./.git -cf - .) |
    tar -C "$copy" -xf - || exit 1
  log=$work/${run%%/*}.log
  status=0
  bash "$copy/scripts/release.sh" --no-install --out "$work/$run/release" \
    --build-dir "$work/$run/build" "${targets[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    if grep -q '^release.sh: missing ' "$log"; then
      echo "skipped: $(grep '^release.sh: missing ' "$log")"
      exit 77
    fi
    echo "release_reproducible: the $run release failed (status $status):" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
done

cat "$work/first/release/SHA256SUMS"
if ! diff -u "$work/first/release/SHA256SUMS" "$work/second/of/two/release/SHA256SUMS" >&2; then
  echo "release_reproducible: the two releases differ" >&2
  exit 1
fi
# Only what was built is compared: the build folders are removed again.
rm -rf "$work"
