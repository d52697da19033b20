#!/usr/bin/env bash
# package_listing.sh DIR: a text of every package in DIR (control fields,
# file lists with mode, owner and size, each file's sha256), to compare two
# releases with diff.
set -euo pipefail
dir=$1
cd "$dir"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for f in $(ls | LC_ALL=C sort); do
  case $f in
    *.deb)
      echo "== $f"; dpkg-deb -f "$f"; echo "-- files"
      dpkg-deb -c "$f" | awk '{ $4=""; $5=""; print }'
      rm -rf "$tmp/x"; mkdir "$tmp/x"; dpkg-deb -x "$f" "$tmp/x"; dpkg-deb -e "$f" "$tmp/x/DEBIAN"
      echo "-- sums"; (cd "$tmp/x" && find . -type f | LC_ALL=C sort | xargs sha256sum) ;;
    *.tar.gz)
      echo "== $f"; tar -tvzf "$f" | awk '{ $4=""; $5=""; print }'
      rm -rf "$tmp/x"; mkdir "$tmp/x"; tar -xzf "$f" -C "$tmp/x"
      echo "-- sums"; (cd "$tmp/x" && find . -type f | LC_ALL=C sort | xargs sha256sum) ;;
    *.zip)
      echo "== $f"; unzip -Z1 "$f" | LC_ALL=C sort
      rm -rf "$tmp/x"; mkdir "$tmp/x"; unzip -q "$f" -d "$tmp/x"
      echo "-- sums"; (cd "$tmp/x" && find . -type f | LC_ALL=C sort | xargs sha256sum) ;;
  esac
done
