#!/usr/bin/env python3
"""Fails when a code block of README.md or of a page under docs/ is run by
nothing: every fenced block must be tagged text, or lie in a page that a test
gives run_readme.py whole (--page FILE), or in a section it gives it (--page
FILE --section HEADING), or in one that claimed_elsewhere.txt names with the
file that runs its commands.

Usage: check_claims.py ROOT CTEST BUILD

The tests' claims are read from CTest's own list of the tests of BUILD, so
that a section a test stops running, or a block moved out of the sections a
test runs, shows here.
"""

import json
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs"))
import check_links  # noqa: E402
import run_readme  # noqa: E402


def fenced_blocks(text):
    """(line, info string, body) of every fenced block, as run_readme.py
    reads fences: a line starting ``` opens, a line that is ``` closes."""
    lines = text.splitlines()
    blocks = []
    index = 0
    while index < len(lines):
        match = run_readme.FENCE.match(lines[index])
        if not match:
            index += 1
            continue
        close = next((i for i in range(index + 1, len(lines)) if lines[i].rstrip() == "```"),
                     len(lines))
        blocks.append((index + 1, match.group(1).strip(), "\n".join(lines[index + 1:close])))
        index = close + 1
    return blocks


# Among a file's claimed sections: the whole page.
WHOLE_PAGE = ""


def test_claims(ctest, build):
    """{file: {section, ...}} of the tests that run run_readme.py, WHOLE_PAGE
    for a page given without sections."""
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, text=True, check=True).stdout
    claims = {}
    for test in json.loads(listing).get("tests", []):
        command = test.get("command") or []
        if not any(os.path.basename(word) == "run_readme.py" for word in command):
            continue
        for page, sections in command_claims(command):
            claims.setdefault(page, set()).update(sections)
    return claims


def command_claims(command):
    """[(file, {section, ...}), ...] of one run_readme.py command: each
    --page with the --section options after it, or WHOLE_PAGE."""
    pages = []
    for option, value in zip(command, command[1:]):
        if option == "--page":
            pages.append((os.path.realpath(value), set()))
        elif option == "--section" and pages:
            pages[-1][1].add(value)
    return [(page, sections or {WHOLE_PAGE}) for page, sections in pages]


def elsewhere_claims(root, path):
    """{file: {section: runner}} of claimed_elsewhere.txt."""
    claims = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            file, section, runner = (field.strip() for field in line.split("|"))
            claims.setdefault(os.path.realpath(os.path.join(root, file)), {})[section] = \
                os.path.join(root, runner)
    return claims


def commands(body):
    """The commands of a shell block: each line without its comment."""
    return [line.split("#", 1)[0].strip() for line in body.splitlines()
            if line.split("#", 1)[0].strip()]


def unclaimed(name, text, sections, elsewhere):
    """The problems of one file: blocks run by nothing, claims that do not hold."""
    problems = []
    claimed = set()
    try:
        if sections:
            headings = [] if WHOLE_PAGE in sections else sorted(sections)
            for block in run_readme.read_blocks(text, headings, name):
                claimed.add(block.line)
    except run_readme.ReadmeError as e:
        problems.append(f"{name}: a test's sections: {e}")
    for section, runner in sorted(elsewhere.items()):
        try:
            blocks = run_readme.read_blocks(text, [section], name)
        except run_readme.ReadmeError as e:
            problems.append(f"{name}: claimed_elsewhere.txt: {e}")
            continue
        with open(runner, encoding="utf-8") as f:
            ran = f.read()
        for block in blocks:
            missing = [c for c in commands(block.text) if c not in ran]
            if missing:
                problems.append(f"{name}:{block.line}: claimed by {runner}, which does not run "
                                f"'{missing[0]}'")
            else:
                claimed.add(block.line)
    for line, info, _ in fenced_blocks(text):
        language = info.split()[0] if info else ""
        if language != "text" and line not in claimed:
            problems.append(f"{name}:{line}: a {language or 'untagged'} block that no test runs: "
                            "tag it text if it is not to run, or give its section to a test "
                            "(tests/readme/CMakeLists.txt)")
    return problems


def pages(root):
    return [os.path.join(root, page) for page in check_links.pages(root)]


def main():
    root, ctest, build = sys.argv[1:4]
    claims = test_claims(ctest, build)
    elsewhere = elsewhere_claims(root, os.path.join(os.path.dirname(__file__),
                                                    "claimed_elsewhere.txt"))
    problems = []
    for path in pages(root):
        real = os.path.realpath(path)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        problems += unclaimed(os.path.relpath(path, root), text, claims.get(real, set()),
                              elsewhere.get(real, {}))
    for problem in problems:
        print(problem)
    if not problems:
        print(f"every block of {len(pages(root))} pages is run by a test or tagged text")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
