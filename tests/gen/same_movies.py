#!/usr/bin/env python3
"""The movies do not depend on the C++ compiler that built velkaro.

Every source of the digest set (the large generated programs, the test programs and the
examples) is compiled with two velkaro binaries, one built by g++ and one by clang; the two
movies must be the same byte for byte, and a source that fails must fail with the same message.
A difference names the source and the first differing offset, in the file and in the
decompressed body.

usage: same_movies.py VELKARO_A VELKARO_B
"""

import concurrent.futures
import os
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # leave no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import digests  # noqa: E402


def compile_with(velkaro, path, movie):
    """Answers (exit status, stderr, movie bytes or None)."""
    run = subprocess.run([velkaro, "compile", path, "-o", movie], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, timeout=300)
    data = None
    if run.returncode == 0 and os.path.exists(movie):
        with open(movie, "rb") as f:
            data = f.read()
    return run.returncode, run.stderr.decode("utf-8", "replace"), data


def first_difference(a, b):
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return i
    return n


def body(movie):
    try:
        return zlib.decompress(movie[8:])
    except zlib.error:
        return None


def compare(name, a, b):
    """Answers None when both outcomes are the same, else what differs."""
    (status_a, err_a, movie_a), (status_b, err_b, movie_b) = a, b
    if status_a != status_b or err_a != err_b:
        return "outcomes differ: exit %d %r against exit %d %r" % (
            status_a, err_a.strip()[:200], status_b, err_b.strip()[:200])
    if movie_a == movie_b:
        return None
    if movie_a is None or movie_b is None:
        return "only one build wrote a movie"
    where = "first difference at file offset %d" % first_difference(movie_a, movie_b)
    body_a, body_b = body(movie_a), body(movie_b)
    if body_a is not None and body_b is not None:
        where += ", decompressed body offset %d" % first_difference(body_a, body_b)
    return where


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    velkaro_a, velkaro_b = (os.path.realpath(v) for v in sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="velkaro-same-movies-") as work:
        items = digests.sources(work)

        def one(item):
            name, path = item
            stem = os.path.join(work, name.replace("/", "_"))
            a = compile_with(velkaro_a, path, stem + ".a.swf")
            b = compile_with(velkaro_b, path, stem + ".b.swf")
            return name, a[2] is not None, compare(name, a, b)

        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
            results = list(pool.map(one, items))
    failed = [(name, why) for name, _movie, why in results if why]
    for name, why in failed:
        print("FAIL %s: %s" % (name, why))
    movies = sum(1 for _name, movie, _why in results if movie)
    print("same movies: %d sources (%d movies), %d differ" % (len(results), movies, len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
