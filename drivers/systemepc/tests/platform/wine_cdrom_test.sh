#!/bin/sh
# The CD drives through Wine: makes a free drive letter of $WINEPREFIX a
# CD-ROM drive backed by an empty folder, runs the test host (which moves
# the first CD drive's door open, then closed, through the library) with
# Wine's mcicda channel traced, and checks in the trace that the library's
# MCI_OPEN of that root succeeded and that both door commands reached it.
# Everything added to the prefix is removed again. Exit 77: no Wine.
set -u
host=${1:?usage: wine_cdrom_test.sh <wine_cdrom_host.exe>}

if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  echo "wine not found: skipped"
  exit 77
fi
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
drives_key='HKLM\Software\Wine\Drives'

quiet_wine() { WINEDEBUG=-all wine "$@" >/dev/null 2>&1; }

# Creates the prefix if it does not exist yet, and reads the drive types.
work=$(mktemp -d) || exit 1
WINEDEBUG=-all wine reg query "$drives_key" /reg:64 >"$work/drives.txt" 2>/dev/null
key_existed=$?
dosdevices="$WINEPREFIX/dosdevices"
if [ ! -d "$dosdevices" ]; then
  echo "no dosdevices folder in $WINEPREFIX"
  rm -rf "$work"
  exit 1
fi

# A letter with neither a link nor a registered type. Drives are scanned in
# letter order, so the host also checks that no CD-ROM drive comes first.
letter=""
for candidate in r s t u v w x y q p o n m; do
  if [ ! -e "$dosdevices/$candidate:" ] && [ ! -L "$dosdevices/$candidate:" ] &&
     [ ! -e "$dosdevices/$candidate::" ] && [ ! -L "$dosdevices/$candidate::" ] &&
     ! grep -qi "^ *$candidate: " "$work/drives.txt"; then
    letter=$candidate
    break
  fi
done
if [ -z "$letter" ]; then
  echo "no free drive letter in $WINEPREFIX"
  rm -rf "$work"
  exit 1
fi
drive=$(echo "$letter" | tr a-z A-Z):

cleanup() {
  rm -f "$dosdevices/$letter:"
  if [ "$key_existed" -eq 0 ]; then
    quiet_wine reg delete "$drives_key" /v "$letter:" /f /reg:64
  else
    quiet_wine reg delete "$drives_key" /f /reg:64
  fi
  wineserver -w  # the next start reads the prefix as it was
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mkdir "$work/disc"
ln -s "$work/disc" "$dosdevices/$letter:"
if ! quiet_wine reg add "$drives_key" /v "$letter:" /d cdrom /f /reg:64; then
  echo "could not register $drive as a CD-ROM drive"
  exit 1
fi
# Wine's mount manager reads the drives when the prefix starts: wait for the
# running wineserver to exit, so that the host's start sees the new drive.
wineserver -w

# On a loaded machine the prefix's mount manager may not have listed the new
# drive yet when the host first asks for its type; the host then stops before
# loading the library, and is run again once the prefix is up.
for attempt in 1 2 3; do
  WINEDEBUG=+mcicda wine "$host" "$letter" >"$work/host.txt" 2>"$work/trace.txt"
  host_status=$?
  grep -q "is not a CD-ROM drive in this prefix" "$work/host.txt" || break
  sleep 1
done
cat "$work/host.txt"

# In the trace, MCICDA_Open (id, ...) is followed by the element name; the
# time-format MCI_SET traces MCI_FORMAT_TMSF only on an open device; the
# door command traces MCICDA_SetDoor (id, OPEN|CLOSE) and the ioctl sent to
# the drive.
tr -d '\r' <"$work/trace.txt" | awk -v drive="$drive" '
  function id_of(line,    rest) {
    rest = substr(line, index(line, "(") + 1)
    return toupper(substr(rest, 1, index(rest, ",") - 1))
  }
  /:MCICDA_Open \(/ { pending = id_of($0); next }
  /:MCICDA_Open MCI_OPEN_ELEMENT element name:/ {
    name = substr($0, index($0, "L\"") + 2)
    element[pending] = toupper(substr(name, 1, 2))
    next
  }
  /:MCICDA_Set \(/ { set_id = id_of($0); next }
  /MCI_FORMAT_TMSF !/ { if (element[set_id] == drive) opened++; next }
  /:MCICDA_SetDoor \(/ {
    door_id = id_of($0)
    what = ($0 ~ /, OPEN\)/) ? "open" : "close"
    if (element[door_id] == drive) doors[what]++; else elsewhere++
    next
  }
  /:device_io .*IOCTL_STORAGE_EJECT_MEDIA/ {
    if (what == "open" && element[door_id] == drive) ejects++
    next
  }
  /:device_io .*IOCTL_STORAGE_LOAD_MEDIA/ {
    if (what == "close" && element[door_id] == drive) loads++
    next
  }
  END {
    printf "%s opened %d times, door open %d, close %d, elsewhere %d, eject %d, load %d\n",
           drive, opened, doors["open"], doors["close"], elsewhere, ejects, loads
    # two calls, each rebuilding twice: four opens of the drive
    exit !(opened == 4 && doors["open"] == 1 && doors["close"] == 1 && elsewhere == 0 &&
           ejects == 1 && loads == 1)
  }'
trace_status=$?

if [ "$host_status" -ne 0 ] || [ "$trace_status" -ne 0 ]; then
  echo "host exit status $host_status; mcicda trace:"
  grep -i mcicda "$work/trace.txt" | head -100
  exit 1
fi
exit 0
