#!/usr/bin/env python3
"""A host run through the tracer, and its trace replayed by the probe.

Usage: replay_run.py [options] -- HOST COMMAND...
  HOST COMMAND has the word LIBRARY where the host takes the library's path.
  --probe PATH        the probe
  --emulator=WORD     a word of the command the probe runs under (Wine, qemu),
                      in order (repeatable)
  --tracer PATH       the tracer, as the host names it
  --driver PATH       the driver, as the tracer and the probe name it
  --trace PATH        the trace file, here
  --windows           the probe and the tracer are Windows programs: the
                      trace's path is given to them as Z:PATH
  --description FILE  the driver's description, for the replay against the
                      wrong driver (the real one finds its own beside it)
  --wrong PATH        the tests' wrong driver (tests/tracer/wrong_driver.cpp)
  --exact             no description: every answer compared exactly (a host
                      whose calls read no clock)

Checks, in order: the host ends with status 0 through the tracer; the
replay against the driver reports nothing (exit 0, every call replayed);
against the wrong driver, exactly the calls it answers wrongly (exit 1:
cnsb(1) and stdeadouble where the trace has -777.0, but not cea(1), a
moving input); the trace cut inside its last call's line, with NUL bytes
after, replays the calls before it and names the cut line (exit 0); the
trace with a broken line is refused (exit 2, one line naming the file, the
line and the fault). Exit status 0 when all holds, 1
otherwise.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from traced_runs import ANY_VALUE, CALL, run  # noqa: E402

CALL_LINE = re.compile(CALL + " thread=")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--probe", "--tracer", "--driver", "--trace", "--description", "--wrong"):
        parser.add_argument(option)
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--exact", action="store_true")
    parser.add_argument("command", nargs="+")
    a = parser.parse_args()
    probe = a.emulator + [a.probe]
    trace_as = ("Z:" + a.trace) if a.windows else a.trace
    problems = []

    # The host, through the tracer.
    if os.path.exists(a.trace):
        os.remove(a.trace)
    environment = dict(os.environ)
    environment["SYSTEMEPC_TRACE_DRIVER"] = a.driver
    environment["SYSTEMEPC_TRACE_FILE"] = trace_as
    status, _, stderr = run([a.tracer if w == "LIBRARY" else w for w in a.command], environment)
    if status != 0 or stderr:
        problems.append("the host ended with status %d through the tracer: %s" %
                        (status, " | ".join(stderr)))
    with open(a.trace, "rb") as f:
        text = f.read().decode("latin-1")
    lines = text.splitlines()
    calls = {}  # line number -> (name, arguments, result)
    for number, line in enumerate(lines, 1):
        m = CALL_LINE.match(line)
        if m:
            calls[number] = (m[2], re.findall(ANY_VALUE, m[3]), m[4])
    replayed = sum(1 for name, _, _ in calls.values() if not name.endswith("calibration"))

    def replay(library, *options):
        return run(probe + ["--replay", trace_as, library] + list(options))

    # Against the driver it was recorded with: nothing to report.
    exact = ["--no-description"] if a.exact else []
    status, out, err = replay(a.driver, *exact)
    said = out.splitlines()
    summary = "%d call%s replayed, 0 differ" % (replayed, "" if replayed == 1 else "s")
    if status != 0 or err or len(said) != 2 or not said[0].startswith("description: ") or \
            said[1] != summary:
        problems.append("the replay against the driver (status %d) is not '%s' alone:\n%s%s" %
                        (status, summary, out, "\n".join(err)))
    if a.exact and not said[0].startswith("description: none (--no-description)"):
        problems.append("the replay without a description says: " + said[0])

    # Against the wrong driver: exactly the calls it answers wrongly.
    if a.wrong:
        wrong = {n for n, (name, arguments, result) in calls.items()
                 if (name == "cnsb" and arguments == ["i:1"]) or
                 (name == "stdeadouble" and result == "d:-777.0/0xc088480000000000")}
        moving = [n for n, (name, arguments, _) in calls.items()
                  if name == "cea" and arguments == ["i:1"]]
        if not wrong or not moving:
            problems.append("the trace lacks the calls the wrong driver answers wrongly")
        status, out, err = replay(a.wrong, "--description", a.description)
        reported = [int(m[1]) for m in re.finditer(r"^line (\d+): call ", out, re.M)]
        if status != 1 or err:
            problems.append("the replay against the wrong driver ended with status %d: %s" %
                            (status, " | ".join(err)))
        if sorted(reported) != sorted(wrong):
            problems.append("the replay against the wrong driver reports the calls of lines %s, "
                            "where %s answer wrongly:\n%s" % (reported, sorted(wrong), out))
        if not out.endswith("%d calls replayed, %d differ\n" % (replayed, len(wrong))):
            problems.append("the replay's summary is wrong:\n" + out)

    # Cut inside its last call's line, NUL bytes after (a host killed while
    # the tracer wrote): the calls before replay, the cut line is named.
    cut_path = a.trace + ".cut"
    last_call = max(calls) if calls else 1
    cut_line = lines[last_call - 1]
    with open(cut_path, "wb") as f:
        f.write(("\n".join(lines[:last_call - 1]) + "\n" +
                 cut_line[:len(cut_line) // 2]).encode("latin-1") + bytes(4096))
    cut_as = ("Z:" + cut_path) if a.windows else cut_path
    status, out, err = run(probe + ["--replay", cut_as, a.driver] + exact)
    before = sum(1 for n, (name, _, _) in calls.items()
                 if n < last_call and not name.endswith("calibration"))
    said = out.splitlines()
    wanted = ["line %d: the trace ends inside this line" % last_call,
              "%d call%s replayed, 0 differ, the last line cut short" %
              (before, "" if before == 1 else "s")]
    if status != 0 or err or len(said) != 3 or not said[1].startswith(wanted[0]) or \
            not said[1].endswith(": not replayed") or said[2] != wanted[1]:
        problems.append("the trace cut short gave status %d, where 0 and '%s ...' then '%s' "
                        "were wanted:\n%s%s" % (status, wanted[0], wanted[1], out, "\n".join(err)))
    os.remove(cut_path)

    # A broken line: refused, naming the file, the line and the fault.
    broken_path = a.trace + ".broken"
    first_call = min(calls) if calls else 1
    broken = list(lines)
    broken[first_call - 1] = "call 1 bogus -> i:0 thread=1 t=0.000000001 dt=0.000000001"
    with open(broken_path, "wb") as f:
        f.write(("\n".join(broken) + "\n").encode("latin-1"))
    broken_as = ("Z:" + broken_path) if a.windows else broken_path
    status, out, err = run(probe + ["--replay", broken_as, a.driver])
    wanted = "systemepc-probe: %s:%d: 'bogus' is not an entry point" % (broken_as, first_call)
    if status != 2 or out or err != [wanted]:
        problems.append("the broken trace gave status %d, '%s' on standard error, where 2 and "
                        "'%s' were wanted" % (status, " | ".join(err), wanted))
    os.remove(broken_path)

    for p in problems:
        print("PROBLEM: " + p)
    if problems:
        print("--- the trace\n" + text)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
