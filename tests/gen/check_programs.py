#!/usr/bin/env python3
"""Compiles every tests/programs/NAME.pas and checks it against what it should do.

NAME.out: the program compiles, its movie passes `velkaro dump`, and the movie, played in the
headless player together with all the others, traces exactly these lines without errors.
NAME.err: the compilation fails and the first line of its error output is exactly this line
(`NAME.pas:LINE:COLUMN: error: MESSAGE`).

Programs named in KNOWN_FAILURES (one name a line, `#` starts a comment) are reported as
expected failures while they fail; when one passes it is reported so that its entry is removed.

usage: check_programs.py VELKARO [PROGRAM_DIR] [--only NAME]...
"""

import argparse
import concurrent.futures
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import movies  # noqa: E402


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def known_failures(directory):
    path = os.path.join(directory, "KNOWN_FAILURES")
    names = {}
    if os.path.exists(path):
        for line in read_lines(path):
            entry, _, why = line.partition("#")
            if entry.strip():
                names[entry.strip()] = why.strip()
    return names


class Case:
    def __init__(self, directory, name):
        self.name = name
        self.source = name + ".pas"
        self.directory = directory
        err = os.path.join(directory, name + ".err")
        self.expects_error = os.path.exists(err)
        self.expected = read_lines(err if self.expects_error else
                                   os.path.join(directory, name + ".out"))
        self.problem = None  # why the case failed, or None
        self.movie = None


def build(case, tools, work):
    """Compiles (and dumps) one case; a movie to play is left in case.movie."""
    movie = os.path.join(work, case.name + ".swf")
    status, stderr = tools.compile(case.source, movie, cwd=case.directory)
    if case.expects_error:
        first = stderr.splitlines()[0] if stderr else ""
        if status == 0:
            case.problem = "compiled, expected the error\n  " + case.expected[0]
        elif first != case.expected[0]:
            case.problem = "wrong error\n  expected: %s\n  got:      %s" % (case.expected[0], first)
        return
    if status != 0:
        case.problem = "compile failed (status %d):\n%s" % (status, stderr.rstrip())
        return
    status, listing = tools.dump(movie)
    if status != 0:
        faults = [l for l in listing.splitlines() if "fault" in l.lower() or "error" in l.lower()]
        case.problem = "velkaro dump found faults:\n" + "\n".join(faults[:20] or listing[-2000:])
        return
    case.movie = movie


def judge(case, record):
    if record["errors"]:
        case.problem = "player errors:\n  " + "\n  ".join(record["errors"])
    diff = movies.first_difference(case.expected, record["traces"])
    if diff:
        case.problem = (case.problem + "\n" if case.problem else "") + "traces differ:\n" + diff


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkaro")
    parser.add_argument("directory", nargs="?",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                             "..", "programs"))
    parser.add_argument("--only", action="append", default=[])
    args = parser.parse_args()
    directory = os.path.realpath(args.directory)
    source_dir = os.path.realpath(os.path.join(directory, "..", ".."))
    tools = movies.Toolchain(args.velkaro, source_dir)

    names = sorted(f[:-4] for f in os.listdir(directory) if f.endswith(".pas"))
    if args.only:
        names = [n for n in names if n in args.only]
    cases = []
    for name in names:
        if not any(os.path.exists(os.path.join(directory, name + ext)) for ext in (".out", ".err")):
            print("FAIL %s: neither %s.out nor %s.err beside it" % (name, name, name))
            return 1
        cases.append(Case(directory, name))
    known = known_failures(directory)

    with tempfile.TemporaryDirectory(prefix="velkaro-programs-") as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            list(pool.map(lambda c: build(c, tools, work), cases))
        playing = [c for c in cases if c.movie]
        records = tools.play_all([c.movie for c in playing])
        for case in playing:
            judge(case, records[case.movie])

    passed = failed = expected_failures = 0
    for case in cases:
        if case.name in known:
            if case.problem:
                expected_failures += 1
                print("XFAIL %s (%s)" % (case.name, known[case.name]))
            else:
                passed += 1
                print("XPASS %s: it passes now; take it out of KNOWN_FAILURES" % case.name)
        elif case.problem:
            failed += 1
            print("FAIL %s: %s" % (case.name, case.problem))
        else:
            passed += 1
    for name in sorted(set(known) - set(names) if not args.only else []):
        print("note: KNOWN_FAILURES names %s, which is no program here" % name)
    print("programs: %d passed, %d failed, %d expected failures"
          % (passed, failed, expected_failures))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
