#!/bin/sh
# Builds the install host through pkg-config as a user's Makefile would, once
# linked to the library and once loading the file the variable "driver"
# names, and runs both (under EMULATOR when cross building).
#
# Usage: pkg_config_host.sh CC PKGCONFIG_DIR HOST_SOURCE WORK [EMULATOR...]
# Without pkg-config the test is skipped (77).
set -eu
cc=$1
pc_dir=$2
source=$3
work=$4
shift 4
if ! command -v pkg-config >/dev/null 2>&1; then
  echo "skipped: pkg-config not found"
  exit 77
fi
# Only the installed file: never one of the build machine's.
export PKG_CONFIG_LIBDIR="$pc_dir" PKG_CONFIG_PATH=
cflags=$(pkg-config --cflags systemepc)
libs=$(pkg-config --libs systemepc)
libdir=$(pkg-config --variable=libdir systemepc)
driver=$(pkg-config --variable=driver systemepc)
rm -rf "$work"
mkdir -p "$work"
# shellcheck disable=SC2086
$cc -std=c99 -Wall -Wextra -Werror $cflags "$source" -o "$work/host_loads" -ldl
# shellcheck disable=SC2086
$cc -std=c99 -Wall -Wextra -Werror -DSYSTEMEPC_HOST_LINKS $cflags "$source" -o "$work/host_links" \
  $libs "-Wl,-rpath,$libdir" -ldl
"$@" "$work/host_loads" "$driver"
"$@" "$work/host_links" "$driver"
