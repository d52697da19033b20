#!/usr/bin/env python3
"""Tests of check_links.py: anchors as a code host makes them, and the links
it finds wrong."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402

PAGES = {
    "README.md": "# Top\n\n[Hosts](docs/hosts.md#result-strings), [driver](drivers/systemepc/README.md)\n",
    "drivers/systemepc/README.md": "# Driver\n\n## Channels\n",
    "docs/hosts.md": """# Hosts

## Result strings

## Python, cffi (ABI mode)

## Examples

## Examples

See [below](#examples-1), [the driver](../drivers/systemepc/README.md#channels).

```text
[in a block](nowhere.md)
```

`[in code](nowhere.md)`
""",
    "LICENSE": "MIT\n",
}


class Anchors(unittest.TestCase):
    def test_slugs(self):
        cases = [
            ("Result strings", "result-strings"),
            ("Python, cffi (ABI mode)", "python-cffi-abi-mode"),
            ("Node.js on Windows: node.exe under Wine", "nodejs-on-windows-nodeexe-under-wine"),
            ("What the check must know: the driver's description",
             "what-the-check-must-know-the-drivers-description"),
            ("`load()` must not block", "load-must-not-block"),
            ("systemepc_add_driver() and `--vendor`", "systemepc_add_driver-and---vendor"),
            ("Entrée binaire", "entrée-binaire"),
            ("[Linked](x.md) title", "linked-title"),
        ]
        for heading, wanted in cases:
            with self.subTest(heading):
                self.assertEqual(check_links.slug(heading), wanted)

    def test_a_repeated_heading_and_headings_in_blocks(self):
        found = check_links.anchors("# A\n## A\n```sh\n# not a heading\n```\n## A\n")
        self.assertEqual(found, {"a", "a-1", "a-2"})


class Links(unittest.TestCase):
    def problems(self, changes):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for name, text in {**PAGES, **changes}.items():
            path = os.path.join(folder.name, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return check_links.problems(folder.name)

    def test_right_links_and_links_in_code(self):
        self.assertEqual(self.problems({}), [])

    def test_wrong_links(self):
        cases = [
            ("no such file", "[x](docs/gone.md)", "no file docs/gone.md"),
            ("no such heading", "[x](docs/hosts.md#gone)", "has no heading whose anchor is #gone"),
            ("no such heading here", "[x](#gone)", "README.md has no heading"),
            ("not a page", "[x](LICENSE)", "LICENSE is not one of the pages"),
            ("a link over two lines", "[two\nlines](docs/hosts.md#result)", "#result"),
        ]
        for name, link, message in cases:
            with self.subTest(name):
                found = self.problems({"README.md": PAGES["README.md"] + link + "\n"})
                self.assertEqual(len(found), 1, found)
                self.assertIn(message, found[0])
                self.assertTrue(found[0].startswith("README.md:"), found[0])

    def test_web_links_are_left_alone(self):
        self.assertEqual(self.problems({"README.md": "[w](https://example.org/x.md#y)\n"}), [])


if __name__ == "__main__":
    unittest.main()
