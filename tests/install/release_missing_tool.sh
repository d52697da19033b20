#!/usr/bin/env bash
# scripts/release.sh --no-install on a PATH that lacks TOOL: it must stop
# with one line on standard error naming TOOL, status 1, before it builds
# anything, and leave the release already in its output folder as it was.
#
# Usage: release_missing_tool.sh SOURCE_DIR TOOL
set -uo pipefail
source_dir=$1
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same commands as on PATH, but TOOL.
mkdir "$work/bin"
IFS=: read -r -a dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  [ -d "$dir" ] && ln -s "$dir"/* "$work/bin/" 2>/dev/null
done
rm -f "$work/bin/$tool"

mkdir "$work/out"
echo "an earlier release" >"$work/out/SHA256SUMS"
status=0
PATH=$work/bin bash "$source_dir/scripts/release.sh" --no-install --out "$work/out" \
  --build-dir "$work/build" >"$work/stdout" 2>"$work/stderr" || status=$?

problems=()
[ "$status" -eq 1 ] || problems+=("exit status $status, wanted 1")
[ "$(wc -l <"$work/stderr")" -eq 1 ] || problems+=("standard error is not one line")
grep -qF -- "$tool" "$work/stderr" || problems+=("standard error does not name $tool")
[ "$(ls -A "$work/out")" = SHA256SUMS ] && [ "$(cat "$work/out/SHA256SUMS")" = "an earlier release" ] ||
  problems+=("the output folder changed")
made=$(find "$work" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -v -x -e bin -e out -e stdout -e stderr)
[ -z "$made" ] || problems+=("something was made beside it: $made")
if [ ${#problems[@]} -gt 0 ]; then
  printf 'release_missing_tool: %s\n' "${problems[@]}" >&2
  echo "--- stdout ---" >&2
  cat "$work/stdout" >&2
  echo "--- stderr ---" >&2
  cat "$work/stderr" >&2
  exit 1
fi
