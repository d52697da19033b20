#!/usr/bin/env bash
# lintian on the .deb files in PACKAGES: any error (an "E:" line) fails the
# test; warnings are shown, each one either handled or overridden in the
# package with its reason. Without lintian the test is skipped (77).
#
# Usage: lintian_packages.sh PACKAGES
set -uo pipefail
packages=$1
if ! command -v lintian >/dev/null 2>&1; then
  echo "skipped: lintian not found (Debian: apt-get install lintian)"
  exit 77
fi
debs=("$packages"/*.deb)
[ -f "${debs[0]}" ] || { echo "lintian_packages: no .deb in $packages" >&2; exit 1; }
report=$(lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -v 'running with root privileges')
echo "${report:-lintian: nothing to report on ${#debs[@]} packages}"
if grep -q '^E: ' <<<"$report"; then
  echo "lintian_packages: lintian found errors" >&2
  exit 1
fi
