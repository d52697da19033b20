#!/usr/bin/env python3
"""Tests of run_readme.py: which blocks it takes, and that it finds a wrong one."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_readme  # noqa: E402

README = """# Top

## Host
intro

```sh
echo host
```

### Sub

```python
# sub.py
# a comment, not a heading
print(1)  # prints: 1
```

## Other

```sh
echo other
```
"""


def fence(info, body):
    return f"```{info}\n{body}```\n"


class ReadBlocks(unittest.TestCase):
    def test_a_section_with_its_subsections_and_nothing_after(self):
        blocks = run_readme.read_blocks(README, ["Host"])
        self.assertEqual([(b.line, b.language) for b in blocks], [(6, "sh"), (12, "python")])
        self.assertEqual(blocks[1].file_name(), "sub.py")
        self.assertEqual(blocks[1].expected(), ["1"])

    def test_a_whole_page(self):
        blocks = run_readme.read_blocks(README, [], "docs/page.md")
        self.assertEqual([b.line for b in blocks], [6, 12, 20])
        self.assertEqual({b.page for b in blocks}, {"docs/page.md"})

    def test_pages_of_a_session_each_with_its_sections(self):
        args = run_readme.parse_arguments(
            ["--target", "linux", "--work", "w", "--page", "a.md", "--section", "Set-up",
             "--section", "Folder", "--page", "b.md"])
        self.assertEqual(args.pages, [("a.md", ["Set-up", "Folder"]), ("b.md", [])])
        again = run_readme.parse_arguments(["--target", "linux", "--work", "w", "--page", "c.md"])
        self.assertEqual(again.pages, [("c.md", [])])

    def test_a_session_in_the_order_of_its_pages(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        first, second = (os.path.join(folder.name, n) for n in ("first.md", "second.md"))
        with open(first, "w", encoding="utf-8") as f:
            f.write(README)
        with open(second, "w", encoding="utf-8") as f:
            f.write("# Second\n\n" + fence("sh", "echo second\n"))
        blocks = run_readme.page_blocks([(second, []), (first, ["Sub"])])
        self.assertEqual([(os.path.basename(b.page), b.line) for b in blocks],
                         [("second.md", 3), ("first.md", 12)])

    def test_a_subsection_alone(self):
        blocks = run_readme.read_blocks(README, ["Sub"])
        self.assertEqual([b.line for b in blocks], [12])

    def test_readme_faults(self):
        cases = [
            ("no such heading", README, ["Missing"], "no section 'Missing'"),
            ("heading twice", README + "## Host\n", ["Host"], "is there twice"),
            ("untagged block", "## A\n" + fence("", "x\n"), ["A"], "without a language"),
            ("unknown language", "## A\n" + fence("bash", "x\n"), ["A"], "unknown block language"),
            ("unknown target", "## A\n" + fence("sh macos", "x\n"), ["A"], "unknown target"),
            ("unclosed block", "## A\n```sh\nx\n", ["A"], "never closed"),
        ]
        for name, text, headings, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(run_readme.ReadmeError, message):
                    run_readme.read_blocks(text, headings)

    def test_a_file_block_names_its_file(self):
        block = run_readme.read_blocks("## A\n" + fence("python", "print(1)\n"), ["A"])[0]
        with self.assertRaisesRegex(run_readme.ReadmeError, "names its file"):
            block.file_name()

    def test_prints_comments_of_each_language(self):
        cases = [
            ('printf("7\\n");  /* prints: 7 */', "7"),
            ("writeln(7);  { prints: 7 }", "7"),
            ("print(7)  -- prints: 7", "7"),
            ("console.log(7);  // prints: 7", "7"),
            ("print(b'x')  # prints: b'x'", "b'x'"),
        ]
        for line, wanted in cases:
            with self.subTest(line):
                block = run_readme.Block(1, "sh", [], line + "\n")
                self.assertEqual(block.expected(), [wanted])

    def test_targets(self):
        cases = [
            ([], {"linux"}),
            (["windows"], {"windows-i686", "windows-x86_64"}),
            (["windows-x86_64"], {"windows-x86_64"}),
            (["linux", "windows"], {"linux", "windows-i686", "windows-x86_64"}),
        ]
        for targets, runs_on in cases:
            with self.subTest(targets):
                block = run_readme.Block(1, "sh", targets, "")
                for target in ("linux", "windows-i686", "windows-x86_64"):
                    self.assertEqual(block.runs_on(target), target in runs_on, target)


class Runner(unittest.TestCase):
    def run_text(self, text, target="linux"):
        work = tempfile.mkdtemp()
        runner = run_readme.Runner(target, os.path.join(work, "reader"),
                                   os.path.join(work, "state"))
        with redirect_stdout(io.StringIO()):
            for block in run_readme.read_blocks("## A\n" + text, ["A"]):
                runner.run(block)
        return runner

    def test_folder_and_environment_carry_over(self):
        runner = self.run_text(fence("sh", "mkdir here && cd here\nexport WORD=kept\n") +
                               fence("sh", 'echo "${PWD##*/} $WORD"  # prints: here kept\n'))
        self.assertEqual((runner.failures, runner.ran), ([], 2))

    def test_wrong_output_exit_and_standard_error(self):
        cases = [
            ("other output", "echo one  # prints: two\n"),
            ("exit status", "false\n"),
            ("standard error", "echo one; echo two >&2  # prints: one\n"),
        ]
        for name, script in cases:
            with self.subTest(name):
                self.assertEqual(len(self.run_text(fence("sh", script)).failures), 1)

    def test_a_compiled_file_is_checked_by_the_next_sh_block(self):
        c_file = fence("c", "/* a.c */\n/* prints: from a */\n")
        right = self.run_text(c_file + fence("sh", "echo from a\n"))
        wrong = self.run_text(c_file + fence("sh", "echo from b\n"))
        self.assertEqual((right.failures, len(wrong.failures)), ([], 1))

    def test_files_are_written_everywhere_and_run_on_their_targets(self):
        runner = self.run_text(fence("python", "# a.py\nprint(1)  # prints: 2\n") +
                               fence("sh windows", "cat a.py >/dev/null\n"), "windows-i686")
        self.assertEqual((runner.failures, runner.ran), ([], 1))

    def test_a_missing_runtime_skips_its_block(self):
        runner = self.run_text(fence("sh", "export PATH=/nonexistent\n") +
                               fence("python", "# a.py\nprint(1)  # prints: 1\n"))
        self.assertEqual((runner.failures, len(runner.skipped)), ([], 1))


if __name__ == "__main__":
    unittest.main()
