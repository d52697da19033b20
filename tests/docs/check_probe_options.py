#!/usr/bin/env python3
"""Checks that the probe's three descriptions of its options agree.

Usage: check_probe_options.py PROBE MANPAGE PAGE WORK  (MANPAGE as the build
configures it, naming the probe's default driver)

The options of `PROBE --help`, of the manual page (its OPTIONS section) and
of PAGE (docs/probe.md, its table) must be the same, each with the same
arguments; each of the three says the default library is the one beside the
probe, else the one the system's library search finds. Then the probe, alone
in a folder and with no driver on the loader's search, must say where it
looked for its default driver: the file beside it and that search.
"""

import os
import re
import shutil
import subprocess
import sys


def normal(option):
    """'--call NAME [ARG ...]' and '--call NAME [ARG...]' alike."""
    option = re.sub(r"\s+", " ", option).strip()
    return option.replace(" ...", "...")


def help_options(text):
    # "  --name ARGS   what it does": the option, then two blanks or more.
    found = re.findall(r"^  (--?[a-z][-a-z]*(?:, -[a-z])?(?: [A-Z][^ ]*(?: \[[A-Z.]+\])?)?)(?:  |$)",
                       text, re.M)
    return {normal(o) for o in found}


def roff_words(line):
    """The text of a font macro's line: .B and .I words joined by blanks, the
    alternating ones (.BI, .BR, ...) without."""
    macro, _, rest = line.partition(" ")
    words = [a or b for a, b in re.findall(r'"([^"]*)"|(\S+)', rest)]
    text = " ".join(words) if macro in (".B", ".I") else "".join(words)
    return re.sub(r"\\f[RBIP]", "", text).replace("\\-", "-")


def man_options(text):
    section = text.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    lines = section.splitlines()
    return {normal(roff_words(lines[i + 1])) for i, l in enumerate(lines) if l == ".TP"}


def page_options(text):
    return {normal(o) for o in re.findall(r"^\| `(-[^`]+)` \|", text, re.M)}


def main():
    probe, man_path, page_path, work = sys.argv[1:5]
    usage = subprocess.run([probe, "--help"], capture_output=True, text=True, check=True).stdout
    with open(man_path, encoding="utf-8") as f:
        man = f.read()
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    problems = []
    driver = re.search(r"built with,\n\.BR (\S+) ,\n", man)
    if not driver:
        sys.exit(f"{man_path} does not name the default driver's file")
    driver_file = driver.group(1)

    texts = {"--help": (usage, help_options(usage)), "the manual page": (man, man_options(man)),
             page_path: (page, page_options(page))}
    reference = texts["--help"][1]
    if not reference:
        problems.append("--help names no option")
    for where, (text, options) in texts.items():
        if options != reference:
            problems.append(f"{where} names {sorted(options)}, --help {sorted(reference)}")
        flat = " ".join(re.sub(r"\\f[RBIP]|^\.[A-Z]+ ", "", text, flags=re.M).split())
        if not re.search(r"(beside the probe|its own folder)[^.]*, (and )?else [^.]*the system's "
                         r"library search finds", flat):
            problems.append(f"{where} does not say the default library is the one beside the "
                            "probe, else the one the system's library search finds")

    # Alone in a folder, nothing on the loader's search: where it looked.
    cache = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    if re.search(re.escape(driver_file) + r" ", cache):
        print(f"the probe alone: left out (this machine has {driver_file} installed)")
    else:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        alone = os.path.join(os.path.realpath(work), os.path.basename(probe))
        shutil.copy(probe, alone)
        env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
        result = subprocess.run([alone, "--call", "titre"], capture_output=True, text=True,
                                env=env, stdin=subprocess.DEVNULL)
        beside = os.path.join(os.path.dirname(alone), driver_file)
        wanted = [f"cannot load '{beside}'", "beside the probe", "system's library search"]
        if result.returncode != 2 or not all(w in result.stderr for w in wanted):
            problems.append(f"the probe without a driver (status {result.returncode}) does not "
                            f"name where it looked: {result.stderr.strip()}")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
