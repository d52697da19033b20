"""What the tracer's host scripts share (through_tracer.py, replay_run.py):
running a program with its output kept in files, Wine's own lines left out
of its standard error, and the patterns of a trace's lines."""

import os
import re
import subprocess
import tempfile

WINE_LINE = re.compile(r"^(wine: |[0-9a-f]+:(fixme|err|warn|trace):)")

TEXT = r'"(?:[^"\\]|\\["\\]|\\x[0-9a-f]{2})*"'
# A value by the C type it has in the prototypes.
VALUE = {
    "int": r"i:-?\d+",
    "double": r"d:(?:nan|-?inf|-?\d+(?:\.\d+)?(?:e[+-]\d+)?)/0x[0-9a-f]{16}",
    "const char*": r"s:(?:null|" + TEXT + r"(?:\+\d+)?)",
}
ANY_VALUE = "(?:" + "|".join(VALUE.values()) + ")"
TIMES = r" thread=\d+ t=\d+\.\d{9} dt=\d+\.\d{9}"
# A call line up to its times: number, name, arguments, result.
CALL = r"call (\d+) ([a-z]+)((?: " + ANY_VALUE + r")*) -> (" + ANY_VALUE + r")"
LINES = {
    "load": re.compile(r"load format=1 pid=\d+ thread=\d+ tracer=" + TEXT +
                       r"(?: settings=" + TEXT + r")? driver=" + TEXT),
    "ready": re.compile(r"ready nea=\d+ nead=\d+ neb=\d+ nsa=\d+ nsad=\d+ nsb=\d+"),
    "error": re.compile(r"error .+"),
    "call": re.compile(CALL + TIMES),
    "note": re.compile(r"note (\d+) (?:overlap|channel|stack|driver) .+"),
    "unload": re.compile(r"unload calls=(\d+) t=\d+\.\d{9} driver=" + TEXT),
}


def run(command, environment=None):
    """(status, standard output, standard error's lines but Wine's own).
    Output to files: Windows programs under Wine (node.exe) fail on pipes."""
    with tempfile.TemporaryDirectory() as work:
        out_path, err_path = os.path.join(work, "out"), os.path.join(work, "err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            status = subprocess.call(command, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                     env=environment)
        with open(out_path, "rb") as f:
            stdout = f.read().decode("latin-1")
        with open(err_path, "rb") as f:
            stderr = [l for l in f.read().decode("latin-1").splitlines() if not WINE_LINE.match(l)]
    return status, stdout, stderr
