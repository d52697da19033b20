#!/usr/bin/env python3
"""Runs the code blocks of documentation pages as a reader would, and checks them.

Usage: run_readme.py --target TARGET --work DIR
                     [--install BUILD --libdir LIBDIR --cmake CMAKE]
                     --page PAGE [--section HEADING...] [--page PAGE [--section HEADING...]...]

Each PAGE is a Markdown file (README.md, a page under docs/). Without a
--section after it, all its fenced blocks run; with them, the blocks of those
sections only: each HEADING names one section of the page before it (any
level, exactly once), taken with its subsections. The blocks run in the order
of the pages as given and of each page, each where the one before left off:
the same current folder and environment, as in one shell, one reader's
session (a page whose programs need what another page's section sets up
names that section first).

A block's info string is its language, then the targets it runs on: none is
"linux"; "windows" is both Windows DLLs, "windows-i686" or "windows-x86_64"
one of them. A "text" block never runs.

- sh: run with sh -e. Its standard output is checked when the block or a C or
  Pascal file written since the last sh block has "prints:" comments.
- c, pascal, python, lua, js, ruby, perl: a file, named by a comment on its
  first line ("/* host.c */", "{ mini.pas }", "# host.py", "-- host.lua",
  "// host.js"), written for every target. On the block's targets the
  interpreted ones then run (python3, luajit, node, ruby, perl FILE) and must
  print exactly their "prints:" lines; C and Pascal are built and run by the
  sh block that follows them.

A "prints:" comment ("# prints: 777", "/* prints: 777 */") gives one line of
standard output, in order. A checked run must also leave standard error empty
and end with status 0; every run must end with status 0.

--install prepares what the pages' reader has: this build installed into a
prefix (DIR/prefix), with PKG_CONFIG_PATH at its pkgconfig folder, its bin/ at
the front of PATH and CMAKE_PREFIX_PATH at the prefix, as a reader who
installed the packages has them in the system's folders.
--home gives the blocks a home folder of their own (DIR/home), for blocks that
write to ~.
--downloads puts the files of a folder (the packages and SHA256SUMS a release
writes) into the folder the blocks start in, as a reader's downloads.

Exit status: 0 every block right, 1 a block wrong or a page not as
expected, 77 some block skipped for want of a runtime or tool (and none wrong).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

LANGUAGES = {"sh", "text", "c", "pascal", "python", "lua", "js", "ruby", "perl"}
RUNTIMES = {"python": "python3", "lua": "luajit", "js": "node", "ruby": "ruby", "perl": "perl"}
# Tools a machine may lack: a block that needs one is skipped, not wrong. Any
# other command that is not found is a fault of the page.
TOOLS = {"cc", "fpc", "npm", "wine", "pkg-config", *RUNTIMES.values()}
NOT_FOUND = re.compile(r"(?:^|: )([\w.+-]+): (?:command )?not found$")
TARGETS = {"linux", "windows", "windows-i686", "windows-x86_64"}
COMMENT = r"(?:#|--|//|/\*|\{)"
FILE_NAME = re.compile(r"^\s*" + COMMENT +
                       r"\s*([\w.-]+\.(?:c|pas|py|lua|js|rb|pl))\s*(?:\*/|\})?\s*$")
PRINTS = re.compile(COMMENT + r"\s*prints: (.*?)\s*(?:\*/|\})?\s*$")
FENCE = re.compile(r"^```(.*)$")
HEADING = re.compile(r"^(#{1,6}) +(.+?)\s*$")
BLOCK_TIMEOUT = 240
ENV = shutil.which("env") or "/usr/bin/env"


class ReadmeError(Exception):
    pass


class Block:
    def __init__(self, line, language, targets, text, page="README.md"):
        self.page = page
        self.line = line
        self.language = language
        self.targets = targets
        self.text = text

    def runs_on(self, target):
        targets = self.targets or ["linux"]
        return target in targets or (target.startswith("windows-") and "windows" in targets)

    def expected(self):
        return [m.group(1) for m in map(PRINTS.search, self.text.splitlines()) if m]

    def file_name(self):
        first = self.text.splitlines()[0] if self.text else ""
        match = FILE_NAME.match(first)
        if not match:
            raise ReadmeError(f"{self.page}:{self.line}: a {self.language} block names its file on "
                              "its first line (or is tagged text)")
        return match.group(1)


def read_blocks(text, headings, name="README.md"):
    """The fenced blocks of the named sections, in the page's order; with no
    heading, every block of the page."""
    lines = text.splitlines()
    found = {}  # heading -> (level, line index)
    in_fence = False
    heading_lines = []
    for index, line in enumerate(lines):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        match = not in_fence and HEADING.match(line)
        if match:
            level, title = len(match.group(1)), match.group(2)
            heading_lines.append((index, level))
            if title in headings:
                if title in found:
                    raise ReadmeError(f"{name}:{index + 1}: the heading '{title}' is there twice")
                found[title] = (level, index)
    missing = [h for h in headings if h not in found]
    if missing:
        raise ReadmeError(f"{name} has no section " + ", ".join(f"'{h}'" for h in missing))
    spans = []
    for level, start in found.values():
        end = next((i for i, l in heading_lines if i > start and l <= level), len(lines))
        spans.append((start, end))

    def selected(index):
        return not headings or any(start < index < end for start, end in spans)

    blocks = []
    index = 0
    while index < len(lines):
        match = FENCE.match(lines[index])
        if not match:
            index += 1
            continue
        close = next((i for i in range(index + 1, len(lines)) if lines[i].rstrip() == "```"), None)
        if close is None:
            raise ReadmeError(f"{name}:{index + 1}: a block is never closed")
        if selected(index):
            words = match.group(1).split()
            if not words:
                raise ReadmeError(f"{name}:{index + 1}: a block without a language "
                                  "(tag it text if it is not to run)")
            language, targets = words[0], words[1:]
            if language not in LANGUAGES:
                raise ReadmeError(f"{name}:{index + 1}: unknown block language '{language}'")
            unknown = [t for t in targets if t not in TARGETS]
            if unknown:
                raise ReadmeError(f"{name}:{index + 1}: unknown target {unknown[0]}")
            text = "\n".join(lines[index + 1:close])
            blocks.append(Block(index + 1, language, targets, text + "\n" if text else "", name))
        index = close + 1
    return blocks


class Runner:
    """Runs blocks one after another, as in one shell: folder and environment
    carry over from each sh block to the next."""

    def __init__(self, target, cwd, state):
        self.target = target
        self.cwd = cwd
        self.env = dict(os.environ)
        self.state = state
        os.makedirs(cwd)
        os.makedirs(state)
        self.pending = []  # prints of C and Pascal files for the next sh block
        self.failures = []
        self.skipped = []
        self.ran = 0

    def run(self, block):
        if block.language == "text":
            return
        if block.language == "sh":
            if block.runs_on(self.target):
                self.run_shell(block)
            self.pending = []
            return
        name = block.file_name()
        with open(os.path.join(self.cwd, name), "w", encoding="utf-8") as f:
            f.write(block.text)
        if not block.runs_on(self.target):
            return
        if block.language in RUNTIMES:
            self.run_program(block, [RUNTIMES[block.language], name])
        else:
            self.pending.extend(block.expected())

    def run_shell(self, block):
        script = os.path.join(self.state, f"block_{block.line}.sh")
        cwd_file = os.path.join(self.state, "cwd")
        env_file = os.path.join(self.state, "env")
        with open(script, "w", encoding="utf-8") as f:
            f.write(block.text)
            # By its full path: the block may have changed PATH.
            f.write(f"pwd >'{cwd_file}'\n'{ENV}' -0 >'{env_file}'\n")
        expected = self.pending + block.expected()
        result = self.execute(block, ["sh", "-e", script])
        if result is None:
            return
        missing = NOT_FOUND.search(last_line(result.stderr)) if result.returncode == 127 else None
        if missing and missing.group(1) in TOOLS:
            self.skip(block, f"{missing.group(1)} is not installed")
            return
        self.check(block, result, expected if expected else None)
        if result.returncode == 0:
            with open(cwd_file, encoding="utf-8") as f:
                self.cwd = f.read().strip()
            with open(env_file, "rb") as f:
                pairs = (item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item)
                self.env = {k.decode(): v.decode(errors="surrogateescape") for k, v in pairs}

    def run_program(self, block, command):
        if not shutil.which(command[0], path=self.env.get("PATH")):
            self.skip(block, f"{command[0]} is not installed")
            return
        result = self.execute(block, command)
        if result is not None:
            self.check(block, result, block.expected())

    def execute(self, block, command):
        self.ran += 1
        try:
            return subprocess.run(command, cwd=self.cwd, env=self.env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=BLOCK_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail(block, f"still running after {BLOCK_TIMEOUT} s")
        except OSError as e:
            self.fail(block, f"cannot run {command[0]}: {e}")
        return None

    def check(self, block, result, expected):
        out = result.stdout.decode("utf-8", errors="backslashreplace")
        err = result.stderr.decode("utf-8", errors="backslashreplace")
        problems = []
        if result.returncode != 0:
            problems.append(f"exit status {result.returncode}")
        if expected is not None:
            wanted = "".join(line + "\n" for line in expected)
            if out != wanted:
                problems.append("standard output is not what its prints: comments say")
            if err:
                problems.append("standard error is not empty")
        if problems:
            self.fail(block, "; ".join(problems), out, err, expected)
        else:
            print(f"ok   {block.page}:{block.line} {block.language}")

    def fail(self, block, why, out="", err="", expected=None):
        report = [f"FAIL {block.page}:{block.line} {block.language}: {why}"]
        if expected is not None:
            report.append("  expected:\n" + indent("".join(e + "\n" for e in expected)))
        if out:
            report.append("  standard output:\n" + indent(out))
        if err:
            report.append("  standard error:\n" + indent(err))
        print("\n".join(report))
        self.failures.append(block.line)

    def skip(self, block, why):
        print(f"skip {block.page}:{block.line} {block.language}: {why}")
        self.skipped.append(block.line)


def indent(text):
    return "".join("    " + line + "\n" for line in text.splitlines())


def last_line(data):
    lines = data.decode("utf-8", errors="backslashreplace").strip().splitlines()
    return lines[-1] if lines else ""


def install(cmake, build, prefix, libdir):
    result = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise ReadmeError(f"cmake --install failed:\n{result.stdout}{result.stderr}")
    return os.path.join(prefix, libdir, "pkgconfig")


class PageAction(argparse.Action):
    """--page starts a page of the session; the --section options after it
    are its sections."""

    def __call__(self, parser, namespace, value, option=None):
        namespace.pages = (namespace.pages or []) + [(value, [])]


class SectionAction(argparse.Action):
    def __call__(self, parser, namespace, value, option=None):
        if not namespace.pages:
            parser.error("--section names a section of the --page before it")
        namespace.pages[-1][1].append(value)  # a list of this parse's own


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", action=PageAction, dest="pages")
    parser.add_argument("--section", action=SectionAction, dest="pages")
    parser.add_argument("--target", required=True, choices=sorted(TARGETS - {"windows"}))
    parser.add_argument("--work", required=True)
    parser.add_argument("--install")
    parser.add_argument("--libdir", default="lib")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--downloads")
    parser.add_argument("--home", action="store_true")
    args = parser.parse_args(argv)
    if not args.pages:
        parser.error("no --page given")
    return args


def page_blocks(pages):
    """The blocks of every (page, sections) in order, each page named by its
    path from the checkout's top (or as given)."""
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    blocks = []
    for path, sections in pages:
        name = os.path.relpath(os.path.abspath(path), top)
        if name.startswith(".."):
            name = path
        with open(path, encoding="utf-8") as f:
            blocks += read_blocks(f.read(), sections, name)
    return blocks


def main():
    args = parse_arguments(sys.argv[1:])
    try:
        blocks = page_blocks(args.pages)
        shutil.rmtree(args.work, ignore_errors=True)
        os.makedirs(args.work)
        work = os.path.realpath(args.work)
        runner = Runner(args.target, os.path.join(work, "reader"), os.path.join(work, "state"))
        if args.home:
            home = os.path.join(work, "home")
            os.makedirs(home)
            runner.env["HOME"] = home
        if args.downloads:
            for name in sorted(os.listdir(args.downloads)):
                source = os.path.join(args.downloads, name)
                if os.path.isfile(source):
                    shutil.copy(source, runner.cwd)
        if args.install:
            prefix = os.path.join(work, "prefix")
            runner.env["PKG_CONFIG_PATH"] = install(args.cmake, args.install, prefix, args.libdir)
            runner.env["PATH"] = os.pathsep.join([os.path.join(prefix, "bin"),
                                                  runner.env.get("PATH", "")])
            runner.env["CMAKE_PREFIX_PATH"] = prefix
        for block in blocks:
            runner.run(block)
    except ReadmeError as e:
        print(e)
        return 1
    if not runner.ran and not runner.skipped:
        print(f"no block of these pages runs on {args.target}")
        return 1
    if runner.failures:
        print(f"{len(runner.failures)} blocks wrong")
        return 1
    if runner.skipped:
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
