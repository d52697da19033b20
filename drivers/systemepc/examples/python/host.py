#!/usr/bin/env python3
"""A host program for the systemepc driver, using ctypes.

Usage: host.py [LIBRARY]   (default: libsystemepc.so / systemepc.dll beside this
file, else the one the system's library search finds)

On Windows the unprefixed and std families are stdcall (WinDLL) and the c
family is cdecl (CDLL); on 64-bit Windows and elsewhere both are the one C
convention. Texts are Windows-1252 bytes; ctypes copies each text result into
a bytes object at once, as the driver asks (a result text lives only until the
next call that returns text).
"""

import ctypes
import math
import os
import struct
import sys

TEXT = ctypes.c_char_p
INT = ctypes.c_int
REAL = ctypes.c_double

# name: (result, argument types); a few of each family and form.
SIGNATURES = {
    "ea": (INT, [INT]), "cea": (INT, [INT]), "stdea": (INT, [INT]),
    "eb": (INT, [INT]), "ceb": (INT, [INT]),
    "ead": (REAL, [INT]), "stdead": (REAL, [INT]),
    "sa": (INT, [INT, INT]), "rsa": (INT, [INT]), "crsa": (INT, [INT]),
    "sad": (REAL, [INT, REAL]), "rsad": (REAL, [INT]),
    "eadouble": (REAL, [REAL]), "ebdouble": (REAL, [REAL]), "cebdouble": (REAL, [REAL]),
    "sadouble": (REAL, [REAL, REAL]), "rsadouble": (REAL, [REAL]),
    "neadouble": (TEXT, [REAL]),
    "cebstr": (TEXT, [TEXT]), "stdebstr": (TEXT, [TEXT]), "ceadstr": (TEXT, [TEXT]),
    "csadstr": (TEXT, [TEXT, TEXT]), "csbstr": (TEXT, [TEXT, TEXT]), "cnebstr": (TEXT, [TEXT]),
    "nea": (TEXT, [INT]), "nead": (TEXT, [INT]), "neb": (TEXT, [INT]), "stdnsb": (TEXT, [INT]),
    "titre": (TEXT, []), "ctitre": (TEXT, []), "stdtitre": (TEXT, []),
    "detail": (TEXT, []), "cdetail": (TEXT, []),
}


def is_c_family(name):
    """The c prefix names the cdecl family; calibration is unprefixed."""
    return name.startswith("c") and name != "calibration"


def default_library():
    """The library beside this file, else its bare name for the system's search."""
    name = "systemepc.dll" if sys.platform == "win32" else "libsystemepc.so"
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    return beside if os.path.exists(beside) else name


class Driver:
    """The driver's entry points as Python callables, each with its convention."""

    def __init__(self, path):
        if sys.platform == "win32":
            stdcall, cdecl = ctypes.WinDLL(path), ctypes.CDLL(path)
        else:
            stdcall = cdecl = ctypes.CDLL(path)
        for name, (result, arguments) in SIGNATURES.items():
            library = cdecl if is_c_family(name) else stdcall
            function = getattr(library, name)
            function.restype, function.argtypes = result, arguments
            setattr(self, name, function)


def single(x):
    """x narrowed to single precision and widened back, as the text forms do."""
    return struct.unpack("f", struct.pack("f", x))[0]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else default_library()
    d = Driver(path)
    failures = []

    def expect(what, got, wanted):
        same = got == wanted or (isinstance(got, float) and math.isnan(got) and math.isnan(wanted))
        if not same:
            failures.append(f"{what}: got {got!r}, expected {wanted!r}")

    print(d.titre().decode("cp1252"))

    # integer form
    expect("ea(4)", d.ea(4), 777)
    expect("cea(-1)", d.cea(-1), 777)
    expect("eb(0)", d.eb(0), 1)
    expect("ceb(1)", d.ceb(1), 0)
    # real form, and a set then read back (channel 1: channel 0 is the CD tray)
    expect("stdead(4)", d.stdead(4), -777.0)
    expect("sad(1, 0.25)", d.sad(1, 0.25), 0.25)
    expect("rsad(0)", d.rsad(0), 0.25)
    expect("ead(3)", d.ead(3), 0.25)
    expect("sa(5, 42)", d.sa(5, 42), 42)
    expect("rsa(0)", d.rsa(0), 42)
    expect("crsa(9)", d.crsa(9), 42)
    expect("stdea(3)", d.stdea(3), 42)
    # double form: channels rounded halves away from zero
    expect("ebdouble(0.4)", d.ebdouble(0.4), 1.0)
    expect("cebdouble(0.5)", d.cebdouble(0.5), 0.0)
    expect("eadouble(4.5)", d.eadouble(4.5), -777.0)
    expect("sadouble(1.0, 0.1)", d.sadouble(1.0, 0.1), 0.1)
    expect("rsadouble(1.0)", d.rsadouble(1.0), 0.1)
    expect("neadouble(2.0)", d.neadouble(2.0), b"date.heure")
    # text form: reals through single precision, ten decimals
    expect('cebstr("0")', d.cebstr(b"0"), b"1.0000000000")
    expect('stdebstr("5")', d.stdebstr(b"5"), b"0.0000000000")
    expect('csbstr("7", "-3")', d.csbstr(b"7", b"-3"), b"-3")
    expect('csadstr("1", "0.1")', d.csadstr(b"1", b"0.1"), b"0.1000000015")
    expect("rsad(1) after it", d.rsad(1), single(0.1))
    expect('ceadstr("3")', d.ceadstr(b"3"), b"0.1000000015")
    expect("cnebstr(None)", d.cnebstr(None), "entrée bin. 0".encode("cp1252"))
    # names with accents, in Windows-1252
    expect("nea(1)", d.nea(1), "millisecondes(démarrage)".encode("cp1252"))
    expect("nead(1)", d.nead(1), "millisecondes (démarrage)".encode("cp1252"))
    expect("neb(1)", d.neb(1), b"entr\xe9e bin. 1")
    expect("stdnsb(0)", d.stdnsb(0), b"\xe9jection CD1")
    expect("nea(4)", d.nea(4), b"")
    # identification: ctitre and cdetail answer texts of their own
    expect("titre()", d.titre(), "Système PC".encode("cp1252"))
    expect("stdtitre()", d.stdtitre(), d.titre())
    expect("ctitre()", d.ctitre(), b"titre dll")
    expect("cdetail()", d.cdetail(), "détail de la dll fictive".encode("cp1252"))
    expect("detail() start", d.detail()[:20], b"Pilote (DLL/so) du s")

    for f in failures:
        print("FAIL " + f)
    print("python host: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
