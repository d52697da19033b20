#!/usr/bin/env python3
"""Tests of check_claims.py: which blocks it finds run by nothing."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_claims  # noqa: E402

PAGE = """# Page

## Run

```sh
echo run
```

## Shown

```text
sample output
```

## Set-up

```sh
bash scripts/run.sh   # build
```

## Loose

```python
# loose.py
print(1)
```
"""


class Claims(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.runner = os.path.join(folder.name, "run")
        with open(self.runner, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\nbash scripts/run.sh\n")

    def problems(self, sections, elsewhere=None):
        return check_claims.unclaimed("page.md", PAGE, set(sections), elsewhere or {})

    def test_cases(self):
        cases = [
            # (sections a test runs, claimed elsewhere, lines reported)
            (["Run", "Set-up", "Loose"], {}, []),
            (["Run", "Loose"], {"Set-up": True}, []),
            (["Run", "Loose"], {}, [":17:"]),
            (["Run"], {"Set-up": True}, [":23:"]),
            ([], {}, [":5:", ":17:", ":23:"]),
            (["Page"], {}, []),
            ([check_claims.WHOLE_PAGE], {}, []),
            ([check_claims.WHOLE_PAGE, "Run"], {}, []),
        ]
        for sections, elsewhere, reported in cases:
            with self.subTest(sections=sections, elsewhere=elsewhere):
                found = self.problems(sections, {s: self.runner for s in elsewhere})
                self.assertEqual(len(found), len(reported), found)
                for where, problem in zip(reported, found):
                    self.assertIn("page.md" + where, problem)
                    self.assertIn("no test runs", problem)

    def test_a_claim_that_does_not_hold(self):
        with open(self.runner, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\nbash scripts/other.sh\n")
        found = self.problems(["Run", "Loose"], {"Set-up": self.runner})
        self.assertEqual(len(found), 2, found)
        self.assertIn("which does not run 'bash scripts/run.sh'", found[0])
        self.assertIn("page.md:17:", found[1])

    def test_a_section_that_is_gone(self):
        found = self.problems(["Run", "Set-up", "Loose", "Moved away"])
        self.assertTrue(any("no section 'Moved away'" in p for p in found), found)

    def test_a_command_claims_each_page_with_the_sections_after_it(self):
        command = ["python3", "run_readme.py", "--target", "linux", "--page", "/a.md",
                   "--section", "Set-up", "--section", "Run", "--page", "/b.md", "--home"]
        self.assertEqual(check_claims.command_claims(command),
                         [("/a.md", {"Set-up", "Run"}), ("/b.md", {check_claims.WHOLE_PAGE})])

    def test_fences_as_the_runner_reads_them(self):
        blocks = check_claims.fenced_blocks("```\nplain\n```\n\n```sh linux windows\nls\n```\n")
        self.assertEqual([(1, "", "plain"), (5, "sh linux windows", "ls")], blocks)


if __name__ == "__main__":
    unittest.main()
