#!/usr/bin/env python3
"""Movie bytes stay the same: every movie of a fixed set is compared with its stored digest.

The set is the large generated programs of bigprog.py, every test program of tests/programs/
that compiles, and the examples. Each is compiled with the velkaro binary and its SHA-256 is
compared with the one in tests/digests.txt.

  digests.py VELKARO            compare; any difference, missing or unlisted movie fails
  digests.py VELKARO --update   write tests/digests.txt anew from what VELKARO makes now

The list changes only by --update (`make digests`), run on purpose when a change of movie
bytes is intended; say so in the commit message.
"""

import argparse
import concurrent.futures
import hashlib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.realpath(os.path.join(HERE, "..", ".."))
LIST = os.path.join(SOURCE_DIR, "tests", "digests.txt")

# Generated programs: (name in the list, bigprog.py arguments).
GENERATED = [
    ("generated/routines-20000.pas", ["routines", "20000"]),
    ("generated/classes-1000.pas", ["classes", "1000"]),
    ("generated/variables-10000.pas", ["variables", "10000"]),
]


def sources(work):
    """Answers [(name, path)] of every source in the set, generated ones written into work."""
    found = []
    for name, args in GENERATED:
        path = os.path.join(work, os.path.basename(name))
        with open(path, "w") as out:
            subprocess.run([sys.executable, os.path.join(HERE, "bigprog.py")] + args,
                           stdout=out, check=True)
        found.append((name, path))
    for folder in ("tests/programs", "examples"):
        for root, _dirs, files in os.walk(os.path.join(SOURCE_DIR, folder)):
            for f in sorted(files):
                if f.endswith(".pas"):
                    path = os.path.join(root, f)
                    found.append((os.path.relpath(path, SOURCE_DIR), path))
    return sorted(found)


def digest(velkaro, path, movie):
    """SHA-256 of the movie compiled from path, or None when it does not compile."""
    run = subprocess.run([velkaro, "compile", path, "-o", movie], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, timeout=300)
    if run.returncode != 0 or not os.path.exists(movie):
        return None  # a compile error, or a unit (which makes no movie of its own)
    with open(movie, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_list():
    stored = {}
    if os.path.exists(LIST):
        with open(LIST) as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    value, name = line.split(None, 1)
                    stored[name] = value
    return stored


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkaro")
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    velkaro = os.path.realpath(args.velkaro)

    with tempfile.TemporaryDirectory(prefix="velkaro-digests-") as work:
        items = sources(work)

        def one(item):
            name, path = item
            movie = os.path.join(work, name.replace("/", "_") + ".swf")
            return name, digest(velkaro, path, movie)

        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
            made = dict(pool.map(one, items))
    made = {name: value for name, value in made.items() if value}

    if args.update:
        with open(LIST, "w") as f:
            f.write("# SHA-256 of each movie; written by `make digests`, compared by the digest"
                    " test.\n")
            for name in sorted(made):
                f.write("%s  %s\n" % (made[name], name))
        print("wrote %d digests to %s" % (len(made), os.path.relpath(LIST, SOURCE_DIR)))
        return 0

    stored = read_list()
    failures = 0
    for name in sorted(set(stored) | set(made)):
        if name not in made:
            print("FAIL %s: no movie (it does not compile, or the source is gone)" % name)
        elif name not in stored:
            print("FAIL %s: no stored digest" % name)
        elif made[name] != stored[name]:
            print("FAIL %s: movie bytes differ from the stored digest" % name)
        else:
            continue
        failures += 1
    same = sum(1 for name in made if stored.get(name) == made[name])
    print("digests: %d same, %d failed" % (same, failures))
    if failures:
        print("If the change of movie bytes is intended, run `make digests` and say so in the"
              " commit message.")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
