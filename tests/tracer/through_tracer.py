#!/usr/bin/env python3
"""Runs a host program against a driver and then through the tracer in front
of it, and checks the two runs and the trace.

Usage: through_tracer.py [options] -- COMMAND...
  COMMAND has the word LIBRARY where the host takes the library's path.
  --direct PATH       the driver, as the host names it
  --traced PATH       the tracer, as the host names it
  --driver PATH       the driver, as the tracer is to name it (default: --direct)
  --trace PATH        the trace file, here
  --trace-as PATH     the trace file, as the tracer is to name it (default: --trace)
  --declarations CDEF the 99 prototypes: each call's values are checked against them
  --exact             the traced run's "call" lines are the trace's, up to " thread="
  --expect REGEX      some line of the trace matches (repeatable)
  --requires FILE     a file the run needs (node.exe): without it the test is skipped
  --missing-driver    the tracer is told of a driver that is not there: only the
                      traced run, which must end without a crash

Both runs must end with status 0, write the same standard output and nothing
on standard error (apart from Wine's own lines). Every line of the trace must
be well formed, each session (load to unload) numbering its calls 1 to N.
Exit status 0 when all holds, 1 otherwise, 77 when the host's runtime or a
file it needs is not there.
"""

import argparse
import os
import re
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import traced_runs  # noqa: E402
from traced_runs import ANY_VALUE, LINES, VALUE  # noqa: E402


class Skip(Exception):
    pass


def run(command, environment):
    """traced_runs.run, skipping the test when the host's runtime is not
    there."""
    if shutil.which(command[0]) is None and not os.path.exists(command[0]):
        raise Skip(command[0] + " not found")
    status, stdout, stderr = traced_runs.run(command, environment)
    if status == 77:
        raise Skip(" ".join(command) + ": the host's runtime lacks a module")
    return status, stdout, stderr


def declarations(path):
    """name -> (result type, [argument types]) from the prototypes file."""
    found = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"(const char\*|int|double) (?:__\w+ )?(\w+)\((.*)\);$", line.strip())
            if not m:
                continue
            arguments = [] if m[3] == "void" else [a.strip().rsplit(" ", 1)[0]
                                                   for a in m[3].split(",")]
            found[m[2]] = (m[1], arguments)
    return found


def check_double(token, problems, line):
    decimal, bits = token[2:].split("/0x")
    wanted = int(bits, 16)
    if (wanted & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000:
        ok = decimal == "nan"
    else:
        ok = struct.unpack("<Q", struct.pack("<d", float(decimal)))[0] == wanted
    if not ok:
        problems.append("%s does not read back to its bits: %s" % (token, line))


def check_trace(text, prototypes, problems):
    sessions, current = [], None
    for line in text.splitlines():
        kind = line.split(" ", 1)[0]
        pattern = LINES.get(kind)
        m = pattern.fullmatch(line) if pattern else None
        if not m:
            problems.append("malformed line: " + line)
            continue
        if kind == "load":
            current = {"calls": set(), "unloaded": None}
            sessions.append(current)
        elif current is None:
            problems.append("line before any load line: " + line)
        elif kind == "call":
            current["calls"].add(int(m[1]))
            values = re.findall(ANY_VALUE, m[3])
            for token in values + [m[4]]:
                if token.startswith("d:"):
                    check_double(token, problems, line)
            if prototypes is not None:
                if m[2] not in prototypes:
                    problems.append("no entry point " + m[2] + ": " + line)
                    continue
                result, arguments = prototypes[m[2]]
                kinds = arguments + [result]
                if len(values) + 1 != len(kinds) or not all(
                        re.fullmatch(VALUE[k], v) for k, v in zip(kinds, values + [m[4]])):
                    problems.append("values not of %s's types: %s" % (m[2], line))
        elif kind == "unload":
            current["unloaded"] = int(m[1])
    for s in sessions:
        n = len(s["calls"])
        if s["calls"] != set(range(1, n + 1)):
            problems.append("a session's calls are not numbered 1 to %d" % n)
        if s["unloaded"] != n:
            problems.append("a session of %d calls ends with unload calls=%s" % (n, s["unloaded"]))
    if not sessions:
        problems.append("no session in the trace")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--direct", "--traced", "--driver", "--trace", "--trace-as", "--declarations"):
        parser.add_argument(option)
    parser.add_argument("--exact", action="store_true")
    parser.add_argument("--missing-driver", action="store_true")
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("--requires", action="append", default=[])
    parser.add_argument("command", nargs="+")
    a = parser.parse_args()

    def command_with(library):
        return [library if word == "LIBRARY" else word for word in a.command]

    for needed in a.requires:
        if not os.path.exists(needed):
            print("skipped:", needed, "is not there")
            return 77
    problems = []
    if os.path.exists(a.trace):
        os.remove(a.trace)
    environment = dict(os.environ)
    environment["SYSTEMEPC_TRACE_DRIVER"] = a.driver or a.direct
    environment["SYSTEMEPC_TRACE_FILE"] = a.trace_as or a.trace
    try:
        traced = run(command_with(a.traced), environment)
        if a.missing_driver:
            if traced[0] not in (0, 1):
                problems.append("the host ended with status %d through the tracer" % traced[0])
        else:
            direct = run(command_with(a.direct), dict(os.environ))
            for what, run_result in (("directly", direct), ("through the tracer", traced)):
                if run_result[0] != 0:
                    problems.append("the host ended with status %d %s" % (run_result[0], what))
                if run_result[2]:
                    problems.append("standard error %s: %s" % (what, " | ".join(run_result[2])))
            if direct[1] != traced[1]:
                problems.append("the host's output differs through the tracer:\n--- directly\n" +
                                direct[1] + "--- through the tracer\n" + traced[1])
    except Skip as reason:
        print("skipped:", reason)
        return 77

    text = ""
    if os.path.exists(a.trace):
        with open(a.trace, "rb") as f:
            text = f.read().decode("latin-1")
    prototypes = declarations(a.declarations) if a.declarations else None
    check_trace(text, prototypes, problems)
    if a.exact:
        said = [l for l in traced[1].splitlines() if l.startswith("call ")]
        traced_lines = [l.split(" thread=")[0] for l in text.splitlines() if l.startswith("call ")]
        if said != traced_lines:
            for s, t in zip(said + [""] * len(traced_lines), traced_lines + [""] * len(said)):
                if s != t:
                    problems.append("the host made\n  %s\nthe trace has\n  %s" % (s, t))
                    break
            if len(said) != len(traced_lines):
                problems.append("%d calls made, %d traced" % (len(said), len(traced_lines)))
    for pattern in a.expect:
        if not any(re.search(pattern, l) for l in text.splitlines()):
            problems.append("no line of the trace matches " + pattern)

    sys.stdout.write(traced[1])
    for p in problems:
        print("PROBLEM: " + p)
    if problems:
        print("--- the trace\n" + text)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
