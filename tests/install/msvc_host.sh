#!/bin/sh
# Compiles msvc_host.c for Microsoft's ABI with clang, links it to the
# installed systemepc.lib with lld-link (link.exe's command line) and runs
# it under EMULATOR beside the installed DLL.
#
# Usage: msvc_host.sh TRIPLE PREFIX SOURCE WORK EMULATOR...
#   TRIPLE  i686-pc-windows-msvc or x86_64-pc-windows-msvc
set -eu
triple=$1
prefix=$2
source=$3
work=$4
shift 4
rm -rf "$work"
mkdir -p "$work"
clang --target="$triple" -O1 -Wall -Wextra -Werror -ffreestanding -fno-builtin \
  -I"$prefix/include" -c "$source" -o "$work/msvc_host.obj"
lld-link /nologo /entry:host_entry /subsystem:console /nodefaultlib "/out:$work/msvc_host.exe" \
  "$work/msvc_host.obj" "$prefix/lib/systemepc.lib"
cd "$prefix/bin"
status=0
"$@" "$work/msvc_host.exe" || status=$?
if [ "$status" -ne 0 ]; then
  echo "msvc_host: wrong answer number $status" >&2
  exit 1
fi
