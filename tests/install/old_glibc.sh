#!/usr/bin/env bash
# The released probe and library, unpacked from this build's .deb, run with
# Debian 11's C library (glibc 2.31), through its own dynamic loader (under
# EMULATOR when cross building): the probe's conformance pass must pass
# there, and its answer to bad input (an exception caught). PROGRAM, linked
# as the probe is, must show its constructors, exception and destructors
# there too. Debian 11's libc6 for DEB_ARCH is fetched once into CACHE with
# apt-get, from the Debian mirror this machine's apt uses (or
# SYSTEMEPC_DEBIAN_MIRROR); where that cannot be done the test is skipped
# (77) and says why.
#
# Usage: old_glibc.sh PACKAGES VERSION DEB_ARCH CACHE PROGRAM -- EMULATOR...
set -uo pipefail
packages=$1
version=$2
arch=$3
cache=$4
program=$5
shift 6

skip() {
  echo "skipped: $*"
  exit 77
}

triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null) || skip "no multiarch triplet for $arch"
root=$cache/root-$arch
find_loader() { find "$root/lib/$triplet" -maxdepth 1 -name 'ld-*.so' -print -quit 2>/dev/null; }
if [ -z "$(find_loader)" ]; then
  command -v apt-get >/dev/null 2>&1 || skip "apt-get not found: Debian 11's C library cannot be fetched"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [ -f "$keyring" ] || skip "$keyring not found (package debian-archive-keyring)"
  mirror=${SYSTEMEPC_DEBIAN_MIRROR:-$(apt-cache policy 2>/dev/null | awk '
    $1 ~ /^[0-9]+$/ && $3 ~ /\/main$/ { uri = $2; next }
    uri != "" && /o=Debian,/ && /l=Debian,/ { print uri; exit }
    { uri = "" }')}
  [ -n "$mirror" ] || skip "this machine's apt names no Debian mirror (set SYSTEMEPC_DEBIAN_MIRROR)"
  rm -rf "$cache/apt" "$root"
  mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/apt/debs"
  echo "deb [signed-by=$keyring] $mirror bullseye main" >"$cache/apt/sources.list"
  apt=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
       -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt"
       -o Dir::State::status=/dev/null -o "APT::Architectures::=$arch"
       -o Acquire::Languages=none -o Acquire::Retries=0 -o Acquire::http::Timeout=20
       -o APT::Sandbox::User=root -o Debug::NoLocking=1)
  if ! timeout 180 apt-get "${apt[@]}" update >"$cache/apt/update.log" 2>&1 ||
    ! (cd "$cache/apt/debs" && timeout 180 apt-get "${apt[@]}" download "libc6:$arch") \
      >"$cache/apt/download.log" 2>&1; then
    skip "Debian 11's libc6:$arch could not be fetched from $mirror (see $cache/apt/*.log)"
  fi
  dpkg-deb -x "$cache/apt/debs"/libc6_*_"$arch".deb "$root" || skip "the libc6 package does not unpack"
  rm -rf "$cache/apt/lists"
fi
loader=$(find_loader)
echo "C library: $(basename "$loader") of Debian 11 ($arch)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for package in libsystemepc1 systemepc-tools; do
  dpkg-deb -x "$packages/${package}_${version}_$arch.deb" "$work" || exit 1
done
old=("$@" "$loader" --library-path "$root/lib/$triplet")
probe=$work/usr/bin/systemepc-probe
library=$work/usr/lib/$triplet/libsystemepc.so
problems=0
fail() {
  echo "old_glibc: $*" >&2
  problems=$((problems + 1))
}

report=$("${old[@]}" "$probe" "$library" --check 2>&1)
status=$?
echo "probe --check: $(echo "$report" | tail -n 1)"
if [ "$status" -ne 0 ] || ! grep -Eq '^[0-9]+ passed, 0 failed$' <<<"$(echo "$report" | tail -n 1)"; then
  fail "the released probe's check failed (status $status):
$report"
fi

report=$("${old[@]}" "$probe" "$library" --no-such-option 2>&1)
status=$?
echo "probe --no-such-option: status $status, $report"
if [ "$status" -ne 2 ] || [ "$report" != "systemepc-probe: unknown option '--no-such-option'" ]; then
  fail "the released probe's answer to an unknown option is wrong (status $status): $report"
fi

report=$("${old[@]}" "$program" 2>&1)
status=$?
echo "program linked as the probe is: status $status, $(echo "$report" | tr '\n' ' ')"
if [ "$status" -ne 0 ] || [ "$report" != "$(printf 'caught\ndestroyed')" ]; then
  fail "the program linked as the probe is did not run as it does here (status $status): $report"
fi

[ "$problems" -eq 0 ]
