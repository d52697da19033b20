#!/usr/bin/env python3
"""Checks docs/reference/trace-format.md against the trace's notation module.

Usage: check_trace_format.py PAGE NOTATION_H [PROBE DRIVER WORK]

- the format version and the two text limits are the page's as notation.h
  gives them;
- every kind of line, and of note, that notation.h names has its part of the
  page (a "### `kind`" heading, a row of the note table);
- with PROBE: the page's example trace is one the probe's reader takes (its
  replay against DRIVER may differ, but finds no fault in a line).
"""

import os
import re
import subprocess
import sys


def constant(header, name):
    match = re.search(r"inline constexpr \w+(?:::\w+)? " + name + r" = (\d+);", header)
    if not match:
        sys.exit(f"notation.h has no constant {name}")
    return match.group(1)


def enum(header, name):
    match = re.search(r"enum class " + name + r" \{([^}]*)\}", header)
    if not match:
        sys.exit(f"notation.h has no enum {name}")
    return [word.strip() for word in match.group(1).split(",") if word.strip()]


def main():
    page_path, header_path = sys.argv[1:3]
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    with open(header_path, encoding="utf-8") as f:
        header = f.read()
    problems = []

    version = constant(header, "format_version")
    for wanted in (f"the whole format, version {version}", f"load format={version} ",
                   f"is the version of this format ({version})"):
        if wanted not in page:
            problems.append(f"the format version {version} is not in '{wanted}'")
    flat = " ".join(page.split())
    shown = constant(header, "text_shown")
    if f"at most the first {shown} bytes of a text" not in flat:
        problems.append(f"the page does not say a line shows at most {shown} bytes of a text")
    form_max = constant(header, "text_form_max")
    if f"at most {form_max} characters between its quotes" not in flat:
        problems.append(f"the page does not say at most {form_max} characters between the quotes")

    for kind in enum(header, "line_kind"):
        if not re.search(r"^### `" + kind + r"`$", page, re.M):
            problems.append(f"the line kind '{kind}' has no '### `{kind}`' part")
        elif not re.search(r"^```text\n" + kind + r" ", page, re.M):
            problems.append(f"the line kind '{kind}' has no block showing its line")
    for kind in enum(header, "note_kind"):
        if not re.search(r"^\| `" + kind + r"` \|", page, re.M):
            problems.append(f"the note kind '{kind}' has no row in the note table")

    if len(sys.argv) > 3:
        probe, driver, work = sys.argv[3:6]
        example = page.split("## An example", 1)[-1]
        match = re.search(r"^```text\n(.*?)^```$", example, re.M | re.S)
        if not match:
            problems.append("the page has no example trace")
        else:
            os.makedirs(work, exist_ok=True)
            trace = os.path.join(work, "example.trace")
            with open(trace, "w", encoding="utf-8") as f:
                f.write(match.group(1))
            result = subprocess.run([probe, "--replay", trace, driver], capture_output=True,
                                    text=True, stdin=subprocess.DEVNULL, timeout=60)
            if result.returncode not in (0, 1):
                problems.append("the probe does not take the page's example trace: "
                                + (result.stdout + result.stderr).strip())

    for problem in problems:
        print(f"{page_path}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
