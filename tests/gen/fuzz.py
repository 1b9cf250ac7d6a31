#!/usr/bin/env python3
"""Differential test: random programs compiled by velkaro and played in Ruffle, against the same
programs compiled by Free Pascal and run natively.

For each seed the generator draws one program (genprog.py). Velkaro compiles it, `velkaro dump`
verifies the movie, and all movies of the run are played in one batch; Free Pascal compiles the
same text behind its prelude and the native program's output is the expected trace. The
generator's own evaluation of the program is checked against Free Pascal too, so that a fault
of the generator is told apart from a fault of the compiler.

usage: fuzz.py VELKARO [--count N] [--seed S] [--keep DIR] [--no-named-arrays] [--no-routines]
Failing programs are written to the --keep folder (default: a new folder under /tmp) as
SEED.pas (velkaro), SEED.fpc.pas, SEED.expected and SEED.got.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genprog  # noqa: E402
import movies  # noqa: E402


class Trial:
    def __init__(self, seed, named_arrays, routines):
        self.seed = seed
        self.program, self.predicted = genprog.generate(seed, named_arrays, routines)
        self.expected = None  # Free Pascal's output lines
        self.movie = None
        self.problem = None
        self.kind = None  # "generator" or "velkaro"


def run_fpc(trial, work):
    source = os.path.join(work, "f%d.pas" % trial.seed)
    binary = os.path.join(work, "f%d" % trial.seed)
    with open(source, "w") as f:
        f.write(trial.program.fpc_text())
    built = subprocess.run(["fpc", "-O1", "-FE" + work, "-o" + binary, source],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if built.returncode != 0:
        trial.kind, trial.problem = "generator", "fpc refused the program:\n" + \
            built.stdout.decode("utf-8", "replace")[-3000:]
        return
    ran = subprocess.run([binary], stdout=subprocess.PIPE, timeout=60)
    trial.expected = ran.stdout.decode("utf-8", "replace").splitlines()
    if trial.expected != trial.predicted:
        trial.kind = "generator"
        trial.problem = "the generator's evaluation differs from Free Pascal:\n" + \
            movies.first_difference(trial.expected, trial.predicted)


def run_velkaro(trial, tools, work):
    source = os.path.join(work, "v%d.pas" % trial.seed)
    movie = os.path.join(work, "v%d.swf" % trial.seed)
    with open(source, "w") as f:
        f.write(trial.program.velkaro_text())
    status, stderr = tools.compile(source, movie)
    if status != 0:
        trial.kind, trial.problem = "velkaro", "compile failed:\n" + stderr.rstrip()
        return
    status, listing = tools.dump(movie)
    if status != 0:
        trial.kind, trial.problem = "velkaro", "velkaro dump found faults:\n" + listing[-3000:]
        return
    trial.movie = movie


def build(trial, tools, work):
    run_fpc(trial, work)
    if trial.problem is None:
        run_velkaro(trial, tools, work)


def keep(trial, folder, got):
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, str(trial.seed))
    with open(base + ".pas", "w") as f:
        f.write(trial.program.velkaro_text())
    with open(base + ".fpc.pas", "w") as f:
        f.write(trial.program.fpc_text())
    with open(base + ".expected", "w") as f:
        f.write("".join(line + "\n" for line in (trial.expected or trial.predicted)))
    if got is not None:
        with open(base + ".got", "w") as f:
            f.write("".join(line + "\n" for line in got))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkaro")
    parser.add_argument("--count", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", help="folder for the programs that fail")
    parser.add_argument("--batch", type=int, default=200, help="movies played per player run")
    parser.add_argument("--no-named-arrays", action="store_true",
                        help="leave out variables of a named array type")
    parser.add_argument("--no-routines", action="store_true",
                        help="leave out procedures and functions")
    parser.add_argument("--quiet", action="store_true", help="print only the summary and faults")
    args = parser.parse_args()
    if shutil.which("fpc") is None:
        print("fuzzprograms: fpc (Debian's fp-compiler) is not installed")
        return 1
    source_dir = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                               "..", ".."))
    tools = movies.Toolchain(args.velkaro, source_dir)
    seeds = range(args.seed, args.seed + args.count)
    trials = [Trial(s, not args.no_named_arrays, not args.no_routines) for s in seeds]
    keep_folder = args.keep or tempfile.mkdtemp(prefix="velkaro-fuzz-failures-")

    with tempfile.TemporaryDirectory(prefix="velkaro-fuzz-") as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            list(pool.map(lambda t: build(t, tools, work), trials))
        playing = [t for t in trials if t.movie]
        for start in range(0, len(playing), args.batch):
            chunk = playing[start:start + args.batch]
            records = tools.play_all([t.movie for t in chunk])
            for trial in chunk:
                record = records[trial.movie]
                trial.got = record["traces"]
                problems = []
                if record["errors"]:
                    problems.append("player errors:\n  " + "\n  ".join(record["errors"]))
                diff = movies.first_difference(trial.expected, record["traces"])
                if diff:
                    problems.append("traces differ from Free Pascal's output:\n" + diff)
                if problems:
                    trial.kind, trial.problem = "velkaro", "\n".join(problems)

    failed = [t for t in trials if t.problem]
    for trial in failed:
        keep(trial, keep_folder, getattr(trial, "got", None))
        print("FAIL seed %d (%s): %s" % (trial.seed, trial.kind, trial.problem))
    lines = sum(len(t.expected or []) for t in trials)
    if failed:
        print("failing programs kept in %s" % keep_folder)
    elif not args.keep:
        os.rmdir(keep_folder)
    if not args.quiet or failed:
        print("seeds %d..%d: %d programs, %d trace lines compared"
              % (seeds.start, seeds.stop - 1, len(trials), lines))
    generator_faults = sum(1 for t in failed if t.kind == "generator")
    print("fuzzprograms: %d passed, %d failed%s"
          % (len(trials) - len(failed), len(failed),
             " (%d of them faults of the generator)" % generator_faults if generator_faults else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
