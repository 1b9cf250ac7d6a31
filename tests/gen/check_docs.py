#!/usr/bin/env python3
"""Compiles and plays every example of a Markdown document and compares what it shows.

A ```pascal block is a complete program or unit. A unit is written to UNITNAME.pas in the
examples' folder, where the programs after it find it. A program is written to NAME.pas (its
program name in lower case) and must be followed by a ```text block:
  - when the text's first line is "NAME.pas:LINE:COL: error: ...", the program must fail to
    compile and `velkaro check` must print exactly that text (error, source line, caret, notes);
  - otherwise the program must compile, pass `velkaro dump`, and, played with all the others in
    one batch, trace exactly those lines without errors.

usage: check_docs.py VELKARO DOCUMENT.md...
"""

import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import movies  # noqa: E402

FENCE = re.compile(r"^```(\w*)\s*$")
HEADER = re.compile(r"^\s*(program|unit)\s+(\w+)\s*;", re.IGNORECASE | re.MULTILINE)


def blocks(path):
    """The fenced blocks of a document: (info string, first line number, text)."""
    found = []
    info, start, lines = None, 0, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            match = FENCE.match(line)
            if info is None and match:
                info, start, lines = match.group(1), number + 1, []
            elif info is not None and line.startswith("```"):
                found.append((info, start, "\n".join(lines) + "\n"))
                info = None
            elif info is not None:
                lines.append(line)
    return found


class Example:
    def __init__(self, document, line, source, expected):
        self.where = "%s:%d" % (os.path.basename(document), line)
        kind, name = HEADER.search(source).groups()
        self.file = name.lower() + ".pas"
        self.source = source
        self.expected = expected.rstrip("\n").split("\n") if expected.strip() else []
        self.expects_error = bool(self.expected) and re.match(
            re.escape(self.file) + r":\d+:\d+: error: ", self.expected[0]) is not None
        self.problem = None
        self.movie = None


def collect(document, work):
    """Writes the units, answers the programs; a malformed document is reported at once."""
    examples, problems = [], []
    found = blocks(document)
    for index, (info, line, text) in enumerate(found):
        if info != "pascal":
            continue
        header = HEADER.search(text)
        if not header:
            problems.append("%s:%d: a pascal block that is no program or unit" % (document, line))
            continue
        if header.group(1).lower() == "unit":
            with open(os.path.join(work, header.group(2) + ".pas"), "w", encoding="utf-8") as f:
                f.write(text)
            continue
        following = found[index + 1] if index + 1 < len(found) else None
        if not following or following[0] != "text":
            problems.append("%s:%d: a program without a ```text block after it" % (document, line))
            continue
        example = Example(document, line, text, following[2])
        if any(e.file == example.file for e in examples):
            problems.append("%s:%d: a second program named %s" % (document, line, example.file))
            continue
        examples.append(example)
    return examples, problems


def build(example, tools, work):
    path = os.path.join(work, example.file)
    with open(path, "w", encoding="utf-8") as f:
        f.write(example.source)
    if example.expects_error:
        run = subprocess.run([tools.velkaro, "check", example.file], cwd=work,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        got = run.stdout.decode("utf-8", "replace").rstrip("\n").split("\n")
        if run.returncode == 0:
            example.problem = "compiled, the document shows an error"
        elif got != example.expected:
            example.problem = "compile output differs:\n" + movies.first_difference(
                example.expected, got)
        return
    movie = os.path.join(work, example.file[:-4] + ".swf")
    status, stderr = tools.compile(example.file, movie, cwd=work)
    if status != 0:
        example.problem = "compile failed:\n" + stderr.rstrip()
        return
    status, listing = tools.dump(movie)
    if status != 0:
        example.problem = "velkaro dump found faults:\n" + listing[-2000:]
        return
    example.movie = movie


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    velkaro, documents = sys.argv[1], sys.argv[2:]
    source_dir = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    tools = movies.Toolchain(velkaro, source_dir)
    failed = passed = 0
    for document in documents:
        with tempfile.TemporaryDirectory(prefix="velkaro-docs-") as work:
            examples, problems = collect(document, work)
            for problem in problems:
                print("FAIL " + problem)
            failed += len(problems)
            # Units first (written above), then the programs, in document order.
            for example in examples:
                build(example, tools, work)
            playing = [e for e in examples if e.movie]
            # Animations trace a frame apart: a movie stops after a second without a trace.
            records = tools.play_all([e.movie for e in playing], quiet=1000)
            for example in playing:
                record = records[example.movie]
                if record["errors"]:
                    example.problem = "player errors:\n  " + "\n  ".join(record["errors"])
                diff = movies.first_difference(example.expected, record["traces"])
                if diff:
                    example.problem = ((example.problem + "\n") if example.problem else "") + \
                        "traces differ:\n" + diff
            for example in examples:
                if example.problem:
                    failed += 1
                    print("FAIL %s (%s): %s" % (example.where, example.file, example.problem))
                else:
                    passed += 1
    print("documents: %d examples passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
