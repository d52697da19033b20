#!/usr/bin/env bash
# The packages of drivers made with the kit of this checkout, for NAMEs of
# every shape (one letter, two, no '_', a digit last...), each NAME:PACKAGE
# the Debian package its library must get: package-driver's .deb holds the
# library, its description, its FFI declarations and its tracer, with the
# copyright file, changelog and the frame's lintian overrides, and lintian
# finds nothing to say of it (no error, no warning); the .tar.gz holds the
# same tree with the licences. The project's sample configuration NAME.conf
# is /etc/NAME.conf in the .deb, its one conffile, and NAME.conf.sample
# beside the library in the archives; dpkg keeps a user's edit of it (the
# first NAME, in a dpkg root of the test's own); placed where the driver
# reads it, it sets nothing. With mingw-w64, the first NAME is also built for 32-bit
# Windows and its .zip holds the DLL, its tracer and the sample. Without
# lintian that part is skipped; without the packaging tools, the test (77).
#
# Usage: driver_packages.sh SOURCE_DIR WORK NAME:PACKAGE...
set -uo pipefail
source_dir=$1
work=$2
shift 2
for tool in dpkg-deb dpkg-architecture readelf tar gzip md5sum sha256sum cmake ninja; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool not found"; exit 77; }
done
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
target=linux-$(uname -m)
package_driver=$source_dir/frame/packaging/package-driver

problems=0
fail() {
  echo "driver_packages: $*" >&2
  problems=$((problems + 1))
}
# same WHAT GOT WANTED
same() {
  [ "$2" = "$3" ] && return
  fail "$1 differs:"
  diff -u --label wanted --label got <(echo "$3") <(echo "$2") | sed 's/^/  /' >&2
}
# built PROJECT PRESET: configured and built, its output in PROJECT/build.log.
built() {
  (cd "$1" && cmake --preset "$2" && cmake --build --preset "$2" -j "${JOBS:-4}") \
    >>"$1/build.log" 2>&1 || { fail "$1 ($2) does not build:"; tail -n 30 "$1/build.log" >&2; return 1; }
}

rm -rf "$work"
mkdir -p "$work"
export SOURCE_DATE_EPOCH=1798113600
first=yes
for pair in "$@"; do
  name=${pair%%:*}
  package=${pair#*:}
  project=$work/$name
  bash "$source_dir/frame/bin/systemepc-new-driver" --frame "$source_dir/frame" "$name" "$project" \
    >/dev/null || { fail "systemepc-new-driver $name failed"; continue; }
  built "$project" linux || continue
  out=$project/packages
  bash "$package_driver" "$project/out/linux" "$target" "$out" ||
    { fail "package-driver failed for $name"; continue; }

  deb=$out/${package}_0.1.0_$arch.deb
  base=$name-0.1.0-$target
  same "$name's packages" "$(cd "$out" && ls | LC_ALL=C sort)" \
    "$(printf '%s\n' SHA256SUMS "$base.tar.gz" "$(basename "$deb")" | LC_ALL=C sort)"
  [ -f "$deb" ] || continue
  same "$name's Package" "$(dpkg-deb -f "$deb" Package)" "$package"
  library="lib/$triplet/lib$name.so
lib/$triplet/$name.check
lib/$triplet/$name/lib${name}_trace.so
lib/$triplet/$name/${name}_trace.conf
share/$name/$name.cdef"
  same "$deb files" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' |
    LC_ALL=C sort)" "$({ printf '%s\n' "$library" | sed 's|^|usr/|'
      printf '%s\n' "usr/share/doc/$package/changelog.gz" "usr/share/doc/$package/copyright" \
        "usr/share/lintian/overrides/$package" "etc/$name.conf"; } | LC_ALL=C sort)"
  same "$base.tar.gz files" "$(tar -tzf "$out/$base.tar.gz" | grep -v '/$' | LC_ALL=C sort)" \
    "$(printf '%s\n' "$library" "lib/$triplet/$name.conf.sample" LICENSE LICENSE.frame |
      sed "s|^|$base/|" | LC_ALL=C sort)"
  # The sample configuration: /etc/NAME.conf in the .deb, a conffile (dpkg
  # keeps a user's edits on upgrade) and not in the md5sums (dpkg keeps its
  # sum); the project's NAME.conf as it is, in the .deb and the archive.
  control=$work/control-$name
  dpkg-deb -e "$deb" "$control"
  same "$deb conffiles" "$(cat "$control/conffiles" 2>/dev/null)" "/etc/$name.conf"
  grep -q ' etc/' "$control/md5sums" && fail "$deb's md5sums list a conffile"
  unpacked=$work/unpacked-$name
  dpkg-deb -x "$deb" "$unpacked"
  cmp -s "$unpacked/etc/$name.conf" "$project/$name.conf" ||
    fail "$deb's /etc/$name.conf is not the project's $name.conf"
  same "$base.tar.gz's sample" "$(tar -xOzf "$out/$base.tar.gz" "$base/lib/$triplet/$name.conf.sample")" \
    "$(cat "$project/$name.conf")"
  # dpkg, in a root of its own, takes it for a conffile: a user's edit
  # stays when the package is installed again, and after a removal; a purge
  # removes it.
  if [ "$first" = yes ]; then
    root=$work/root-$name
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    in_root() { dpkg --root="$root" --force-depends --force-script-chrootless "$@" >/dev/null 2>&1; }
    in_root -i "$deb" || fail "dpkg does not install $deb in $root"
    echo "port = /dev/ttyS0  # a user's edit" >>"$root/etc/$name.conf"
    in_root -i "$deb" || fail "dpkg does not install $deb again"
    grep -q "a user's edit" "$root/etc/$name.conf" || fail "installing $deb again lost the edit"
    in_root -r "$package" || fail "dpkg does not remove $package"
    grep -q "a user's edit" "$root/etc/$name.conf" 2>/dev/null ||
      fail "removing $package lost the edited /etc/$name.conf"
    in_root -P "$package" || fail "dpkg does not purge $package"
    [ -e "$root/etc/$name.conf" ] && fail "purging $package left /etc/$name.conf"
  fi
  # Where the driver reads it (beside the library), the sample sets nothing:
  # the driver has no port; with its port line taken out of its comment, the
  # driver reads the port from the same place.
  beside=$work/beside-$name
  mkdir -p "$beside"
  cp "$unpacked/usr/lib/$triplet/lib$name.so" "$beside/"
  example_port=$(sed -n 's/^#port = //p' "$unpacked/etc/$name.conf")
  [ -n "$example_port" ] || fail "$deb's /etc/$name.conf has no '#port = ' line"
  for case in "commented:$name: thermostat, no port configured" \
    "uncommented:$name: thermostat not answering, port $example_port"; do
    if [ "${case%%:*}" = commented ]; then
      cp "$unpacked/etc/$name.conf" "$beside/$name.conf"
    else
      sed 's/^#port = /port = /' "$unpacked/etc/$name.conf" >"$beside/$name.conf"
    fi
    same "the detail with the sample ${case%%:*} beside lib$name.so" \
      "$("$project/out/linux/bin/systemepc-probe" "$beside/lib$name.so" --call detail 2>&1)" \
      "${case#*:}"
  done
  # The synopsis is not the package's name first, the description names the tracer.
  description=$(dpkg-deb -f "$deb" Description)
  grep -qi "^$package\\b" <<<"$description" && fail "$deb's synopsis starts with its name"
  grep -q "lib${name}_trace.so" <<<"$description" || fail "$deb's description does not name the tracer"
  if command -v lintian >/dev/null 2>&1; then
    # Its tags at every level: none may be an error or a warning, nor of
    # any level be about the conffile or /etc.
    report=$(lintian -I --pedantic --tag-display-limit 0 "$deb" 2>&1 |
      grep -v 'running with root privileges')
    grep -q '^[EW]: ' <<<"$report" && fail "lintian on $(basename "$deb"):
$report"
    grep -i 'conffile\|etc/' <<<"$report" && fail "lintian on $(basename "$deb") about its conffile:
$report"
  else
    echo "lintian not found: $(basename "$deb") not checked by lintian"
  fi

  if [ "$first" = yes ] && command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 &&
    command -v zip >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1; then
    built "$project" mingw-i686 || continue
    bash "$package_driver" "$project/out/mingw-i686" windows-i686 "$out/windows" ||
      { fail "package-driver failed for $name on Windows"; continue; }
    zip_base=$name-0.1.0-windows-i686
    same "$zip_base.zip files" "$(unzip -Z1 "$out/windows/$zip_base.zip" | grep -v '/$' | LC_ALL=C sort)" \
      "$(printf '%s\n' LICENSE LICENSE.frame "bin/$name.dll" "bin/$name.check" "bin/${name}_trace.dll" \
        "bin/$name.conf.sample" "lib/$name.dll.a" "lib/$name.lib" "share/$name/$name.cdef" |
        sed "s|^|$zip_base/|" | LC_ALL=C sort)"
    same "$zip_base.zip's sample" "$(unzip -p "$out/windows/$zip_base.zip" "$zip_base/bin/$name.conf.sample")" \
      "$(cat "$project/$name.conf")"
  fi
  first=no
done
[ "$problems" -eq 0 ] && rm -rf "$work"
[ "$problems" -eq 0 ]
