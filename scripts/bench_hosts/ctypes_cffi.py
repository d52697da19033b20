# What a call costs from Python, through ctypes and through cffi (ABI mode):
# an integer call, a text call with its result copied as its language page's
# programs copy it, and a call of an empty Python function.
#   python3 ctypes_cffi.py LIBRARY DECLARATIONS CALLS  (prints "runtime<TAB>way<TAB>ns")
import ctypes
import sys
import time

library, declarations, calls = sys.argv[1], sys.argv[2], int(sys.argv[3])
REPETITIONS = 5


def per_call(run):
    run(calls // 10)  # warm up
    times = []
    for _ in range(REPETITIONS):
        start = time.perf_counter_ns()
        run(calls)
        times.append((time.perf_counter_ns() - start) / calls)
    return sorted(times)[REPETITIONS // 2]


def report(runtime, way, run):
    print(f"{runtime}\t{way}\t{per_call(run):.1f}", flush=True)


def noop(channel):
    return channel


def loop_noop(n):
    for _ in range(n):
        noop(3)


report("Python", "no-op: an empty Python function", loop_noop)

lib = ctypes.CDLL(library)
lib.ea.restype, lib.ea.argtypes = ctypes.c_int, [ctypes.c_int]
lib.titre.restype, lib.titre.argtypes = ctypes.c_char_p, []


def ctypes_ea(n):
    ea = lib.ea
    for _ in range(n):
        ea(3)


def ctypes_titre(n):
    titre = lib.titre
    for _ in range(n):
        titre()  # c_char_p: bytes, copied


report("Python ctypes", "ea(3)", ctypes_ea)
report("Python ctypes", "titre(), c_char_p result (bytes copied)", ctypes_titre)

try:
    from cffi import FFI
except ImportError:
    sys.exit(0)
ffi = FFI()
with open(declarations) as f:
    ffi.cdef(f.read())
clib = ffi.dlopen(library)


def cffi_ea(n):
    ea = clib.ea
    for _ in range(n):
        ea(3)


def cffi_titre(n):
    titre, string = clib.titre, ffi.string
    for _ in range(n):
        string(titre())


report("Python cffi", "ea(3)", cffi_ea)
report("Python cffi", "titre(), ffi.string(result)", cffi_titre)
