#!/usr/bin/env python3
"""A ctypes host that prints each call it makes as the tracer writes it.

Usage: exact_host.py LIBRARY            calls of this driver, deterministic ones
       exact_host.py LIBRARY --overlap FAKE
                                        two threads calling at once, in front
                                        of the tests' fake driver

Each call is printed as "call N NAME ARGUMENTS -> RESULT", values in the
trace's notation (i:, d:shortest/0xbits, s:"escaped"), the shortest decimal
being Python's repr. Run against the driver and through the tracer, the two
outputs are the same, and the tracer's call lines, cut before " thread=",
are these lines.
"""

import ctypes
import struct
import sys
import threading

INT, REAL, TEXT = ctypes.c_int, ctypes.c_double, ctypes.c_char_p


def real_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def shown(kind, v):
    if kind is INT:
        return "i:%d" % v
    if kind is REAL:
        return "d:%s/0x%016x" % (repr(v), real_bits(v))
    if v is None:
        return "s:null"
    out = []
    for b in v:
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 0x20 <= b <= 0x7E:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return 's:"' + "".join(out) + '"'


class Host:
    def __init__(self, path):
        self.library = ctypes.CDLL(path)  # one convention on Linux
        self.count = 0

    def call(self, name, result, kinds, *arguments):
        f = getattr(self.library, name)
        f.restype, f.argtypes = result, kinds
        got = f(*arguments)
        self.count += 1
        parts = ["call %d %s" % (self.count, name)]
        parts += [shown(k, a) for k, a in zip(kinds, arguments)]
        print(" ".join(parts) + " -> " + shown(result, got))
        sys.stdout.flush()
        return got


def deterministic_calls(h):
    """Channels and values a driver answers the same way on every run: the
    frame's reference driver all of them; for systemepc, no clock channel (0
    to 2 of the analog inputs), no CD tray (channel 0 of the outputs)."""
    quiet_nan = from_bits(0x7FF8000000000123)
    negative_nan = from_bits(0xFFF8000000000000)
    awkward = (quiet_nan, negative_nan, float("inf"), 1e300, -3.4999999999999996)
    for channel in (3.0, 2.5, 4.5) + awkward:
        h.call("eadouble", REAL, [REAL], channel)
    for channel in (0.1, -0.0, 5e-324, 1.5) + awkward:
        h.call("crsbdouble", REAL, [REAL], channel)
        h.call("stdnebdouble", TEXT, [REAL], channel)
    for value in (0.1, -0.0, 1.7976931348623157e308, quiet_nan, 1e-310):
        h.call("stdsad", REAL, [INT, REAL], 1, value)
        h.call("crsad", REAL, [INT], 9)
        h.call("csadouble", REAL, [REAL, REAL], 1.0, value)
    for value in (-2147483648, 2147483647, 0, -1):
        h.call("sa", INT, [INT, INT], 5, value)
        h.call("cea", INT, [INT], 3)
        h.call("stdeb", INT, [INT], value)
    for text in (b"3", b"  3.5e0xyz", b"-Infinity", b"1e10", b"-1"):
        h.call("ceadstr", TEXT, [TEXT], text)
    for text in (b"3", b"$FF", b"%101", b"-Infinity", b"", None, b'"\\\x01\x7f\xe9\xff ~'):
        h.call("stdebstr", TEXT, [TEXT], text)
        h.call("csbstr", TEXT, [TEXT, TEXT], b"1", text)
        h.call("stdnsadstr", TEXT, [TEXT], text)
    h.call("csadstr", TEXT, [TEXT, TEXT], b"1", b"0.1")
    # A result string passed back in as an argument, as hosts may: the
    # driver copies it before it writes its next result.
    cnsbstr, stdneadstr = h.library.cnsbstr, h.library.stdneadstr
    cnsbstr.restype, cnsbstr.argtypes = ctypes.c_void_p, [TEXT]
    stdneadstr.restype, stdneadstr.argtypes = TEXT, [ctypes.c_void_p]
    name = cnsbstr(b"0")
    passed = ctypes.string_at(name)
    print('call %d cnsbstr s:"0" -> %s' % (h.count + 1, shown(TEXT, passed)))
    got = stdneadstr(name)
    print("call %d stdneadstr %s -> %s" % (h.count + 2, shown(TEXT, passed), shown(TEXT, got)))
    h.count += 2
    for name in ("titre", "stdtitre", "ctitre", "detail", "stddetail", "cdetail"):
        h.call(name, TEXT, [])
    for channel in (0, 1, 2, 3, 4, -1):
        for name in ("nea", "cnead", "stdneb", "nsa", "cnsad", "stdnsb"):
            h.call(name, TEXT, [INT], channel)


def overlapping_calls(h, fake_path):
    """ea(1000) waits in the fake driver until released: eb from this thread
    runs meanwhile. ctypes lets go of the interpreter lock during a call."""
    fake = ctypes.CDLL(fake_path)  # the same library the tracer loaded
    waiting = ctypes.c_int.in_dll(fake, "fake_waiting")
    ea = h.library.ea
    ea.restype, ea.argtypes = INT, [INT]
    first = threading.Thread(target=lambda: ea(1000))
    first.start()
    while waiting.value == 0:
        pass
    h.count += 1  # the waiting call is number 1
    h.call("eb", INT, [INT], 1)
    fake.fake_release()
    first.join()
    print("call 1 ea i:1000 -> i:3000")


def main():
    h = Host(sys.argv[1])
    if len(sys.argv) == 4 and sys.argv[2] == "--overlap":
        overlapping_calls(h, sys.argv[3])
    else:
        deterministic_calls(h)
    return 0


if __name__ == "__main__":
    sys.exit(main())
