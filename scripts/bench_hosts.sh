#!/usr/bin/env bash
# Measures what a call of the driver costs from each host runtime the language
# pages show (docs/hosts/; the programs in scripts/bench_hosts/): an integer call, ea(3), and a text call,
# titre(), with its result copied as its language page copies it (and
# the faster way where the runtime has one), against a call of an empty
# function of the same runtime; then writes the table as docs/host-costs.md.
#   scripts/bench_hosts.sh [build dir, default out/linux] [calls, default 200000]
# BENCH_HOSTS_PAGE=FILE writes the page elsewhere; BENCH_HOSTS_BUILT=1 takes
# the build as it is (the tests, while the build tree is in use). A runtime that is not
# installed is left out, and the page says so. Measurements, not tests:
# nothing here fails on a time; it fails when a runtime's program does.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-out/linux}
calls=${2:-200000}
page=${BENCH_HOSTS_PAGE:-docs/host-costs.md}
here=scripts/bench_hosts

if [ ! -f "$build/CMakeCache.txt" ]; then
  if [ "$build" = out/linux ]; then
    cmake --preset linux >/dev/null
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
fi
[ -n "${BENCH_HOSTS_BUILT:-}" ] || cmake --build "$build" --target systemepc >/dev/null
library=$(cd "$build/bin" && pwd)/libsystemepc.so
declarations=$(cd "$build/share/systemepc" && pwd)/systemepc.cdef
work=$(mkdir -p "$build/bench_hosts" && cd "$build/bench_hosts" && pwd)

# The distribution's runtimes and their FFI modules first, as a reader of the
# language pages has them; one CPU, as scripts/bench.sh; no notice is shown.
export PATH=/usr/bin:$PATH
unset DISPLAY WAYLAND_DISPLAY
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${BENCH_CPU:-1}"); fi

results=$work/results.tsv
: >"$results"
missing=()
measure() {  # measure RUNTIME TOOL COMMAND...
  local runtime=$1 tool=$2
  shift 2
  if ! command -v "$tool" >/dev/null; then
    missing+=("$runtime ($tool not installed)")
    return
  fi
  echo "$runtime" >&2
  "${pin[@]}" "$@" | tee -a "$results" >&2
}

measure "Python ctypes, cffi" python3 python3 "$here/ctypes_cffi.py" "$library" "$declarations" "$calls"
if ! grep -q '^Python cffi' "$results"; then missing+=("Python cffi (python3-cffi not installed)"); fi
measure LuaJIT luajit luajit "$here/luajit.lua" "$library" "$declarations" "$calls"
if command -v node >/dev/null; then
  status=0
  sh drivers/systemepc/examples/node/install.sh "$work/node" "" koffi@3.3.4 >&2 || status=$?
  if [ "$status" = 0 ]; then
    NODE_PATH=$work/node/node_modules measure "Node.js koffi" node node "$here/koffi.js" \
      "$library" "$declarations" "$calls"
  elif [ "$status" = 77 ]; then
    missing+=("Node.js koffi (npm not installed)")
  else
    missing+=("Node.js koffi (npm could not fetch koffi)")
  fi
else
  missing+=("Node.js koffi (node not installed)")
fi
if command -v fpc >/dev/null; then
  mkdir -p "$work/fpc"
  fpc -l- -v0 -O2 "-Fl${library%/*}" "-k-rpath=${library%/*}" "-FU$work/fpc" \
    "-o$work/fpc/fpc_host" "$here/fpc_host.pas" >&2
fi
measure "Free Pascal" fpc "$work/fpc/fpc_host" "$calls"
measure "Ruby Fiddle" ruby ruby "$here/fiddle.rb" "$library" "$calls"
if perl -MFFI::Platypus -e 1 2>/dev/null; then
  measure "Perl FFI::Platypus" perl perl "$here/platypus.pl" "$library" "$calls"
else
  missing+=("Perl FFI::Platypus (libffi-platypus-perl not installed)")
fi

machine=$(LC_ALL=C lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)
versions="Python $(python3 -c 'import platform; print(platform.python_version())')"
for v in "LuaJIT $(luajit -v 2>/dev/null | cut -d' ' -f2)" "Node.js $(node -v 2>/dev/null)" \
  "koffi $(NODE_PATH=$work/node/node_modules node -p "require('koffi/package.json').version" 2>/dev/null)" \
  "Free Pascal $(fpc -iV 2>/dev/null)" "Ruby $(ruby -e 'print RUBY_VERSION' 2>/dev/null)" \
  "Fiddle $(ruby -rfiddle -e 'print Fiddle::VERSION' 2>/dev/null)" \
  "Perl $(perl -e 'printf "%vd", $^V' 2>/dev/null)" \
  "FFI::Platypus $(perl -MFFI::Platypus -e 'print $FFI::Platypus::VERSION' 2>/dev/null)"; do
  case $v in *" ") ;; *) versions="$versions, $v" ;; esac
done

mkdir -p "$(dirname "$page")"
{
  echo "# What a call costs from each runtime"
  echo
  echo "Written by \`scripts/bench_hosts.sh\` on $(date -u +%Y-%m-%d), against this build's Linux"
  echo "library: each way's median of 5 runs of $calls calls, on one CPU (${machine:-this machine};"
  echo "shared and busy while measured: read the ratios more than the nanoseconds). The integer"
  echo "call is \`ea(3)\`; the text call is \`titre()\`, its result copied as the runtime's program in"
  echo "its language page copies it, and a faster right way where the runtime has one; the last column is"
  echo "each way's cost over the same runtime's \`ea(3)\`. The no-op is a call of an empty function of"
  echo "the runtime itself, what any call there costs at least (LuaJIT's and Node's JIT compilers"
  echo "make theirs next to nothing)."
  echo
  echo "$versions."
  echo
  echo "| Runtime | Way | ns per call | × \`ea(3)\` |"
  echo "|---|---|---|---|"
  awk -F '\t' '
    $2 == "ea(3)" { base[$1] = $3 }
    { rows[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        split(rows[i], f, "\t")
        b = base[f[1]]
        if (f[1] == "Python") b = base["Python ctypes"]
        printf "| %s | %s | %s | %s |\n", f[1], f[2], f[3], (b > 0 ? sprintf("%.1f", f[3] / b) : "")
      }
    }' "$results"
  if [ "${#missing[@]}" -gt 0 ]; then
    echo
    echo "Not measured: $(IFS=';'; echo "${missing[*]}" | sed 's/;/; /g')."
  fi
} >"$page"
echo "page: $page" >&2
