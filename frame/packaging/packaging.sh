# shellcheck shell=bash
# The frame's packaging: bash functions that make reproducible packages of
# a configured and built tree, for package-driver, which makes every
# driver's library package and archives, and for a project that adds
# packages of its own (systemepc's scripts/package.sh: the development
# and tools packages). Sourced; each function stops the script with one
# line on standard error, through packaging_die, when it cannot do its part.
#
# The same tree, the same SOURCE_DATE_EPOCH and the same tools give the same
# bytes: file times are the epoch, owners root, orders sorted, and gzip
# writes no name or time.

# This folder: the overrides and package-driver beside this file.
packaging_dir=$(dirname "$(readlink -f -- "${BASH_SOURCE[0]}")")

packaging_die() {
  echo "${packaging_name:-packaging}: $*" >&2
  exit 1
}

# packaging_need TOOL...: stops naming the first tool that is not on PATH.
packaging_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || packaging_die "missing $tool"
  done
}

# packaging_epoch SOURCE_DIR: SOURCE_DATE_EPOCH, else the newest commit's
# time in SOURCE_DIR, else now.
packaging_epoch() {
  echo "${SOURCE_DATE_EPOCH:-$(git -C "$1" log -1 --format=%ct 2>/dev/null || date +%s)}"
}

# packaging_install BUILD COMPONENT DEST: what the build installs as
# COMPONENT, under DEST/usr, stripped, manual pages compressed. Only
# pkg-config files name the prefix (/usr).
packaging_install() {
  local build=$1 component=$2 dest=$3
  DESTDIR=$dest cmake --install "$build" --prefix /usr --component "$component" --strip \
    >/dev/null || packaging_die "cmake --install $build --component $component failed"
  mkdir -p "$dest/usr"
  find "$dest" -path '*/usr/share/man/man*/*' -type f ! -name '*.gz' -exec gzip -9n {} +
}

# packaging_times DIR EPOCH: every file and folder under DIR dated EPOCH.
packaging_times() {
  find "$1" -exec touch -h -d "@$2" {} +
}

# packaging_tar PARENT BASE FILE EPOCH: PARENT/BASE as FILE (.tar.gz).
packaging_tar() {
  local parent=$1 base=$2 file=$3 epoch=$4
  chmod -R u=rwX,go=rX "$parent/$base"
  packaging_times "$parent/$base" "$epoch"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$parent" \
    -cf - "$base" | gzip -9n >"$file"
}

# packaging_zip PARENT BASE FILE EPOCH: PARENT/BASE as FILE (.zip).
packaging_zip() {
  local parent=$1 base=$2 file=$3 epoch=$4
  chmod -R u=rwX,go=rX "$parent/$base"
  packaging_times "$parent/$base" "$epoch"
  (cd "$parent" && find "$base" | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$file")
}

# packaging_deb_arch LIBDIR: the Debian architecture of the multiarch folder
# lib/<triplet> that the build installs libraries into.
packaging_deb_arch() {
  local libdir=$1 triplet arch
  triplet=${libdir#lib/}
  arch=$(dpkg-architecture -t "$triplet" -qDEB_HOST_ARCH 2>/dev/null || true)
  if [ "$libdir" = "$triplet" ] || [ -z "$arch" ] ||
    [ "$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)" != "$triplet" ]; then
    packaging_die "the build's library folder is '$libdir', not lib/<multiarch triplet>" \
      "(configure with -DCMAKE_INSTALL_LIBDIR=lib/\$(dpkg-architecture -qDEB_HOST_MULTIARCH))"
  fi
  echo "$arch"
}

# The package that provides a library an ELF file needs, by its soname.
packaging_package_of() {
  case $1 in
    libc.so.* | libdl.so.* | libm.so.* | libpthread.so.* | librt.so.* | ld-linux*.so.*)
      echo libc6 ;;
    libstdc++.so.6) echo libstdc++6 ;;
    libgcc_s.so.1) echo libgcc-s1 ;;
    *) return 1 ;;
  esac
}

# packaging_version_of PACKAGE NODE ARCH: the lowest version of a package
# that defines a symbol version node: the node itself for glibc, else the
# package's symbols file: the target's if it is installed, else its
# cross-compiling copy's, else the build machine's (a node has the same
# version on every architecture that has it). Nothing for a node none of
# them knows: one of the target's own (CXXABI_ARM_1.3.3), as old as its port.
packaging_version_of() {
  local package=$1 node=$2 arch=$3 file found
  if [ "$package" = libc6 ]; then
    echo "${node#GLIBC_}"
    return
  fi
  for file in "/var/lib/dpkg/info/$package:$arch.symbols" \
    "/var/lib/dpkg/info/$package-$arch-cross.symbols" \
    "/var/lib/dpkg/info/$package:$(dpkg --print-architecture).symbols" \
    "/var/lib/dpkg/info/$package.symbols"; do
    [ -f "$file" ] || continue
    found=$(awk -v key="$node@$node" '$1 == key { print $2; exit }' "$file")
    if [ -n "$found" ]; then
      echo "$found"
      return
    fi
  done
}

# packaging_depends STAGE ARCH: Depends for the ELF files under STAGE: for
# each library they need, its package and the lowest version with every
# symbol version node they use.
# Not dpkg-shlibdeps, which wants a Debian source tree (debian/control) and
# finds the libraries' packages among the target architecture's own
# installed ones (libc6:arm64, with dpkg --add-architecture), where a cross
# build has only the cross-compiling copies (libc6-arm64-cross), whose
# symbols files packaging_version_of reads; and a driver's project has no
# debian/ folder of a source package.
packaging_depends() {
  local stage=$1 arch=$2 file soname package node lowest
  local -A wanted=() unknown=()
  while IFS= read -r -d '' file; do
    head -c 4 "$file" | grep -q "ELF" || continue
    for soname in $(readelf -d -W "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      package=$(packaging_package_of "$soname") ||
        packaging_die "no package known for $soname, needed by ${file#"$stage"/}"
      wanted[$package]=${wanted[$package]:-}
    done
    while read -r soname node; do
      package=$(packaging_package_of "$soname") || continue
      [ "$node" = GLIBC_PRIVATE ] && packaging_die "${file#"$stage"/} uses GLIBC_PRIVATE"
      lowest=$(packaging_version_of "$package" "$node" "$arch")
      if [ -z "$lowest" ]; then
        unknown[$package]+=" $node"
      elif [ -z "${wanted[$package]:-}" ] ||
        dpkg --compare-versions "$lowest" gt "${wanted[$package]}"; then
        wanted[$package]=$lowest
      fi
    done < <(readelf -V -W "$file" |
      awk '/File:/ { for (i = 1; i < NF; i++) if ($i == "File:") f = $(i + 1) }
           /Name:/ && f != "" { for (i = 1; i < NF; i++) if ($i == "Name:") print f, $(i + 1) }')
  done < <(find "$stage" -type f -print0)
  local list=()
  for package in $(printf '%s\n' "${!wanted[@]}" | LC_ALL=C sort); do
    # The known nodes must decide: they are the newer ones.
    if [ -n "${unknown[$package]:-}" ] && [ -z "${wanted[$package]}" ]; then
      packaging_die "no version of $package known for${unknown[$package]} (no symbols file)"
    fi
    if [ -n "${wanted[$package]}" ]; then
      list+=("$package (>= ${wanted[$package]})")
    else
      list+=("$package")
    fi
  done
  local IFS=,
  local joined="${list[*]}"
  echo "${joined//,/, }"
}

# packaging_c_library_floor DEPENDS FLOOR: true when DEPENDS asks for
# nothing but the C library of version FLOOR or older; the version it asks
# for in packaging_floor.
packaging_c_library_floor() {
  local pattern='^libc6 \(>= ([0-9.]+)\)$'
  [[ $1 =~ $pattern ]] || return 1
  packaging_floor=${BASH_REMATCH[1]}
  ! dpkg --compare-versions "$packaging_floor" gt "$2"
}

# packaging_deb STAGE FILE FIELDS: the .deb FILE of the tree STAGE (its
# usr/ folder, and etc/ where it has one), with the control fields FIELDS
# (Package to Description, as they go in the file; Installed-Size is added
# after Maintainer). Files are owned by root, readable by all, shared
# libraries not executable, and dated SOURCE_DATE_EPOCH. The conffiles
# STAGE/DEBIAN/conffiles lists, where the caller wrote it, are left out of
# the md5sums, as dpkg keeps their sums itself.
packaging_deb() {
  local stage=$1 file=$2 fields=$3 head tail tops=(usr)
  [ -d "$stage/etc" ] && tops+=(etc)
  mkdir -p "$stage/DEBIAN"
  chmod -R u=rwX,go=rX "$stage"
  find "$stage/usr" -type f -name '*.so' -exec chmod 0644 {} +
  head=$(printf '%s\n' "$fields" | sed -n '1,/^Maintainer:/p')
  tail=$(printf '%s\n' "$fields" | sed '1,/^Maintainer:/d')
  printf '%s\nInstalled-Size: %s\n%s\n' "$head" \
    "$(cd "$stage" && du -skc --apparent-size "${tops[@]}" | tail -n 1 | cut -f1)" "$tail" \
    >"$stage/DEBIAN/control"
  local conffiles=$stage/DEBIAN/conffiles
  (cd "$stage" && find "${tops[@]}" -type f | LC_ALL=C sort |
    { if [ -f "$conffiles" ]; then grep -vxF -f <(sed 's|^/||' "$conffiles"); else cat; fi; } |
    xargs md5sum) >"$stage/DEBIAN/md5sums"
  chmod 0644 "$stage/DEBIAN/"*
  packaging_times "$stage" "$SOURCE_DATE_EPOCH"
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$file" >/dev/null ||
    packaging_die "dpkg-deb could not build $file"
}

# packaging_description SUMMARY TEXT: a Description field, its long text
# folded to 78 columns.
packaging_description() {
  printf 'Description: %s\n%s' "$1" "$(echo "$2" | fold -s -w 78 | sed 's/ *$//; s/^/ /')"
}

# packaging_sums OUT: OUT/SHA256SUMS rewritten for every package in OUT.
packaging_sums() {
  (cd "$1" && find . -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
    -printf '%P\n' | LC_ALL=C sort | xargs -r sha256sum >SHA256SUMS.new &&
    mv SHA256SUMS.new SHA256SUMS)
}

# packaging_driver_env BUILD: what the build's systemepc_install_driver()
# wrote of it (package_files/driver.env), as the variables name, version,
# summary, system, libdir, component, licence, frame, debian (the
# project's own Debian files, or empty) and configuration (where the
# install puts the sample configuration, <name>.conf.sample, relative to the
# prefix; or empty).
packaging_driver_env() {
  local env_file=$1/package_files/driver.env
  [ -f "$env_file" ] ||
    packaging_die "$1 is not a configured build of a driver (no package_files/driver.env)"
  name="" version="" summary="" system="" libdir="" component="" licence="" frame="" debian=""
  configuration=""
  # shellcheck source=/dev/null
  . "$env_file"
  [ -n "$name" ] && [ -n "$version" ] && [ -n "$system" ] && [ -n "$component" ] ||
    packaging_die "$env_file is incomplete"
}

# packaging_driver_package NAME: the Debian package of the driver NAME's
# library: lib, NAME with '-' for '_' (Debian's spelling), and the
# interface's version, 1, after a '-' where NAME ends in a digit (libdmm2-1),
# as Debian names library packages. So every NAME the kit takes gives a
# valid name of at least two characters that no synopsis starting with
# NAME starts with.
packaging_driver_package() {
  local stem=lib${1//_/-}
  [[ $stem == *[0-9] ]] && stem+=-
  echo "${stem}1"
}

# packaging_overrides KIND PACKAGE NAME STAGE: the block KIND of the
# frame's lintian overrides (lintian-overrides beside this file) for
# PACKAGE, of the driver NAME, added to
# STAGE/usr/share/lintian/overrides/PACKAGE (after a blank line).
packaging_overrides() {
  local kind=$1 package=$2 name=$3 stage=$4
  local source=$packaging_dir/lintian-overrides
  local file=$stage/usr/share/lintian/overrides/$package block
  [ -f "$source" ] || packaging_die "$source is missing"
  block=$(awk -v kind="[$kind]" '/^\[.*\]$/ { on = ($0 == kind); next } on' "$source" |
    sed -e "s/@PACKAGE@/$package/g; s/@NAME@/$name/g; s/@SONAME_PACKAGE@/lib${name//_/-}/g")
  [ -n "$block" ] || packaging_die "$source has no [$kind] block"
  mkdir -p "$(dirname "$file")"
  [ -s "$file" ] && echo >>"$file"
  printf '%s\n' "$block" >>"$file"
}
