#!/usr/bin/env python3
"""A host program for the systemepc driver, using cffi in ABI mode.

Usage: host.py LIBRARY DECLARATIONS
  LIBRARY       libsystemepc.so, or systemepc.dll
  DECLARATIONS  share/systemepc/systemepc.cdef of the same build: the 99
                prototypes for that target, one a line

ffi.cdef takes the declarations file as it is; on 32-bit Windows each line
carries its family's convention (__stdcall for the unprefixed and std
families, __cdecl for the c family), elsewhere there is one convention.
Texts are Windows-1252 bytes. A text result lives only until the next call
that returns text, so it is copied into a bytes object (ffi.string) at once.

Exit status: 0 every answer right, 1 a wrong answer, 2 bad input (one line on
standard error), 77 when cffi is not installed.
"""

import locale
import math
import os
import platform
import re
import struct
import sys

try:
    import cffi
except ImportError:
    print("cffi host: the cffi module is not installed")
    sys.exit(77)


def bad_input(message):
    print("cffi host: " + " ".join(str(message).split()), file=sys.stderr)
    sys.exit(2)


def is_c_family(name):
    """The c prefix names the cdecl family; calibration is unprefixed."""
    return name.startswith("c") and name != "calibration"


def read_declarations(path):
    """The declarations, and the name and result kind of each entry point."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("ascii")
    except (OSError, UnicodeDecodeError) as e:
        bad_input(f"cannot read '{path}': {e}")
    windows_x86 = sys.platform == "win32" and struct.calcsize("P") == 4
    entry_points = []
    for line in text.splitlines():
        match = re.search(r"(\w+)\(", line)
        if not match:
            bad_input(f"'{path}' is not a declarations file: {line}")
        name = match.group(1)
        # Without its convention a stdcall entry point is called as cdecl.
        wanted = "__cdecl" if is_c_family(name) else "__stdcall"
        if windows_x86 and wanted not in line:
            bad_input(f"'{path}' declares {name} without {wanted}")
        entry_points.append((name, line.startswith("const char*")))
    ffi = cffi.FFI()
    try:
        ffi.cdef(text)
    except cffi.CDefError as e:
        bad_input(f"'{path}' is not a declarations file: {e}")
    return ffi, entry_points


class Driver:
    """The loaded library; text results come back as bytes and None passes as
    a null text. Every name is looked up before any call."""

    def __init__(self, ffi, entry_points, path):
        self.ffi = ffi
        try:
            self.lib = ffi.dlopen(path)
        except OSError as e:
            bad_input(f"cannot load '{path}': {e}")
        for name, text in entry_points:
            try:
                function = getattr(self.lib, name)
            except AttributeError:
                bad_input(f"'{path}' does not export '{name}'")
            setattr(self, name, self._wrapped(function, text))

    def _wrapped(self, function, text):
        null = self.ffi.NULL

        def call(*arguments):
            result = function(*(null if a is None else a for a in arguments))
            return self.ffi.string(result) if text else result

        return call

    def unload(self):
        self.ffi.dlclose(self.lib)


def single(x):
    """x narrowed to single precision, as the text forms store a real."""
    return struct.unpack("f", struct.pack("f", x))[0]


DETAIL = "Pilote (DLL/so) du système PC, Arvenoux, le 22 avril 2010".encode("cp1252")
NULL = None

# In order: sets come before the reads that see them.
CASES = [
    # integer form
    ("ea", (4,), 777), ("cea", (-1,), 777), ("stdeb", (0,), 1), ("ceb", (1,), 0),
    ("sa", (5, 42), 42), ("crsa", (-3,), 42), ("stdea", (3,), 42),
    ("csb", (1, 7), 7), ("stdsb", (-4, 0), 0), ("rsb", (8,), 0),
    # real form: channel 1 stores the double bit for bit, channel 2 stores nothing
    ("stdead", (4,), -777.0), ("sad", (1, 0.1), 0.1), ("crsad", (7,), 0.1), ("cead", (3,), 0.1),
    ("stdsad", (2, 3.5), 3.5), ("rsad", (0,), 0.1), ("rsa", (0,), 42),
    # double form: channels narrowed to single precision, halves away from zero
    ("eadouble", (4.5,), -777.0), ("ceadouble", (-0.5,), -777.0), ("ebdouble", (0.4,), 1.0),
    ("stdebdouble", (math.nan,), 0.0), ("csadouble", (1.0, 0.25), 0.25),
    ("rsadouble", (1.0,), 0.25), ("stdsbdouble", (1.0, 5.0), 5.0), ("crsbdouble", (0.0,), 0.0),
    ("neadouble", (2.0,), b"date.heure"), ("cnsbdouble", (0.5,), b"autre sortie fictive"),
    # text form: reals through single precision, ten decimals
    ("cebstr", (b"0",), b"1.0000000000"), ("stdebstr", (b"5",), b"0.0000000000"),
    ("ceadstr", (b"3.5",), b"-777.0000000000"), ("csadstr", (b"1", b"0.1"), b"0.1000000015"),
    ("rsad", (0,), single(0.1)), ("stdeadstr", (b"3",), b"0.1000000015"),
    ("csbstr", (b"7", b"-3"), b"-3"), ("stdsbstr", (b"1", b"$FF"), b"255"),
    ("cnebstr", (NULL,), "entrée bin. 0".encode("cp1252")),
    ("stdneadstr", (b"1",), "millisecondes (démarrage)".encode("cp1252")),
    ("cnsadstr", (b"+INFINITY",), b""), ("csadstr", (b"1", b"1e39"), b"+Infinity"),
    # names and identification, compared as Windows-1252 bytes
    ("nea", (1,), b"millisecondes(d\xe9marrage)"), ("stdnsb", (0,), b"\xe9jection CD1"),
    ("cnsa", (0,), b"sortie analogique fictive"), ("nsad", (1,), b"sortie analogique (fictive)"),
    ("neb", (2,), b""), ("titre", (), b"Syst\xe8me PC"), ("stdtitre", (), b"Syst\xe8me PC"),
    ("ctitre", (), b"titre dll"), ("detail", (), DETAIL), ("stddetail", (), DETAIL),
    ("cdetail", (), b"d\xe9tail de la dll fictive"),
]

# Text numbers use '.' whatever the C library's numeric locale.
COMMA_LOCALE_CASES = [
    ("csadstr", (b"1", b"2,5"), b"2.0000000000"), ("csadstr", (b"1", b"0.5"), b"0.5000000000"),
    ("cebstr", (b"0",), b"1.0000000000"),
]

# Right after a load the outputs read zero.
FRESH_CASES = [
    ("rsa", (0,), 0), ("rsad", (0,), 0.0), ("crsb", (0,), 0), ("titre", (), b"Syst\xe8me PC"),
]


class Checks:
    def __init__(self):
        self.count = 0
        self.failures = 0

    def run(self, driver, cases, where=""):
        for name, arguments, wanted in cases:
            got = getattr(driver, name)(*arguments)
            both_nan = isinstance(got, float) and math.isnan(got) and math.isnan(wanted)
            same = type(got) is type(wanted) and (got == wanted or both_nan)
            self.count += 1
            if not same:
                self.failures += 1
                shown = ", ".join("NULL" if a is None else repr(a) for a in arguments)
                print(f"FAIL {where}{name}({shown}): got {got!r}, expected {wanted!r}")


def comma_locale():
    """Switches LC_NUMERIC to a locale whose decimal separator is ','."""
    for name in ("fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "fr_FR", "French_France"):
        try:
            locale.setlocale(locale.LC_NUMERIC, name)
        except locale.Error:
            continue
        if locale.localeconv()["decimal_point"] == ",":
            return name
    locale.setlocale(locale.LC_NUMERIC, "C")
    return None


def main():
    if len(sys.argv) != 3:
        bad_input("usage: host.py LIBRARY DECLARATIONS")
    library_path, declarations_path = sys.argv[1], sys.argv[2]
    ffi, entry_points = read_declarations(declarations_path)
    checks = Checks()

    driver = Driver(ffi, entry_points, library_path)
    checks.run(driver, CASES)

    name = comma_locale()
    if name:
        checks.run(driver, COMMA_LOCALE_CASES, f"in {name}: ")
        locale.setlocale(locale.LC_NUMERIC, "C")
    else:
        print("no comma locale here: the locale cases are left out")

    # Calibration blocks until its notice is closed; with no display to show
    # it on, it answers at once.
    display = os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")
    if sys.platform != "win32" and not display:
        checks.run(driver, [("stdcalibration", (NULL,), b"rien")])

    # Reload: a fresh load starts from zero again.
    driver.unload()
    driver = Driver(ffi, entry_points, library_path)
    checks.run(driver, FRESH_CASES, "after reload: ")

    print(f"cffi host ({platform.python_implementation()} {platform.python_version()}, "
          f"cffi {cffi.__version__}): {checks.count} checks, {checks.failures} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
