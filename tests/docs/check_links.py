#!/usr/bin/env python3
"""Checks the relative links of the documentation pages.

Usage: check_links.py ROOT

The pages are README.md, drivers/systemepc/README.md and every .md file under
docs/. Each relative link of a page (outside code) must name one of these
pages, so that the links still hold where the pages are installed side by
side, and a #fragment must name a heading of the page it points at, as a code
host makes the heading's anchor.
"""

import os
import re
import sys

FENCE = re.compile(r"^```")
HEADING = re.compile(r"^#{1,6} +(.+?)\s*#*\s*$")
# [text](target): the text may hold brackets of its own and line breaks.
LINK = re.compile(r"\[((?:[^\[\]]|\[[^\]]*\])*)\]\(\s*([^()\s]+)\s*\)")
CODE_SPAN = re.compile(r"`[^`]*`")
SCHEME = re.compile(r"^[a-z][a-z0-9+.-]*:", re.I)


def pages(root):
    """The pages, relative to root: the front page, this driver's page and every
    page under docs/ (the tests of links and of blocks read the same ones)."""
    found = ["README.md", "drivers/systemepc/README.md"]
    for folder, _, files in os.walk(os.path.join(root, "docs")):
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files if f.endswith(".md")]
    return sorted(found)


def prose(text):
    """The page without its fenced blocks (each of their lines left empty, so
    that line numbers hold) and without code spans that look like links."""
    lines = text.split("\n")
    fenced = False
    for index, line in enumerate(lines):
        if FENCE.match(line):
            fenced = not fenced
            lines[index] = ""
        elif fenced:
            lines[index] = ""
    return CODE_SPAN.sub(lambda m: "`code`" if "](" in m.group(0) else m.group(0),
                         "\n".join(lines))


def slug(heading):
    """The anchor a code host gives a heading: its text without markup,
    lower case, without punctuation, blanks as hyphens."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "").lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(text):
    """Every heading's anchor; a second heading of the same anchor gets -1,
    a third -2, and so on."""
    found = set()
    counts = {}
    for line in prose(text).split("\n"):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(1))
        n = counts.get(base, 0)
        counts[base] = n + 1
        found.add(base if n == 0 else f"{base}-{n}")
    return found


def links(text):
    """(line, target) of every link of the page's prose."""
    body = prose(text)
    return [(body.count("\n", 0, m.start()) + 1, m.group(2)) for m in LINK.finditer(body)]


def problems(root):
    found = []
    known = set(pages(root))
    texts = {}

    def text_of(page):
        if page not in texts:
            with open(os.path.join(root, page), encoding="utf-8") as f:
                texts[page] = f.read()
        return texts[page]

    for page in sorted(known):
        for line, target in links(text_of(page)):
            if SCHEME.match(target) or target.startswith("//"):
                continue
            where = f"{page}:{line}: link '{target}'"
            path, _, fragment = target.partition("#")
            if path:
                named = os.path.normpath(os.path.join(os.path.dirname(page), path))
                if not os.path.exists(os.path.join(root, named)):
                    found.append(f"{where}: no file {named}")
                    continue
                if named not in known:
                    found.append(f"{where}: {named} is not one of the pages (only the pages are "
                                 "installed beside each other)")
                    continue
            else:
                named = page
            if fragment and fragment not in anchors(text_of(named)):
                found.append(f"{where}: {named} has no heading whose anchor is #{fragment}")
    return found


def main():
    root = sys.argv[1]
    found = problems(root)
    for problem in found:
        print(problem)
    if not found:
        print(f"every link of {len(pages(root))} pages names a page and a heading that are there")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
