"""Compiling, checking and playing test movies: the pieces the program tests share.

Every movie is compiled with the velkaro binary, listed and verified with `velkaro dump`, and
then all movies of one run are played in a single batch of the headless player, which answers
one JSON record per movie with its trace lines and its errors.
"""

import json
import os
import subprocess
import tempfile


class Toolchain:
    """The velkaro binary and the player script beside it (or in the source tree)."""

    def __init__(self, velkaro, source_dir):
        self.velkaro = os.path.realpath(velkaro)
        self.source_dir = os.path.realpath(source_dir)
        beside = os.path.join(os.path.dirname(self.velkaro), "player", "play.js")
        in_tree = os.path.join(self.source_dir, "player", "play.js")
        self.play_js = beside if os.path.exists(beside) else in_tree

    def compile(self, source, movie, cwd=None):
        """Compiles source into movie; answers (exit status, stderr text)."""
        run = subprocess.run([self.velkaro, "compile", source, "-o", movie], cwd=cwd,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return run.returncode, run.stderr.decode("utf-8", "replace")

    def dump(self, movie):
        """Lists and verifies a movie; answers (exit status, listing and messages)."""
        run = subprocess.run([self.velkaro, "dump", movie], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=60)
        return run.returncode, run.stdout.decode("utf-8", "replace")

    def play_all(self, movies, ms=3000, quiet=None):
        """Plays every movie in one batch; answers {movie: {"traces": [...], "errors": [...]}}.
        quiet: the ms of silence after which a movie stops (the player's default when None).

        Raises RuntimeError when the player itself could not run."""
        if not movies:
            return {}
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as listing:
            json.dump([{"movie": m, "ms": ms} for m in movies], listing)
        try:
            quiet_args = ["--quiet", str(quiet)] if quiet else []
            run = subprocess.run(["node", self.play_js, "--batch", listing.name] + quiet_args,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=120 + len(movies) * ms / 1000)
        finally:
            os.unlink(listing.name)
        if run.returncode not in (0, 1):
            raise RuntimeError("the player could not run (status %d): %s"
                               % (run.returncode, run.stderr.decode("utf-8", "replace")))
        records = {}
        for line in run.stdout.decode("utf-8", "replace").splitlines():
            if line.strip():
                record = json.loads(line)
                records[record["movie"]] = record
        missing = [m for m in movies if m not in records]
        if missing:
            raise RuntimeError("the player gave no record for %s; stderr: %s"
                               % (", ".join(missing), run.stderr.decode("utf-8", "replace")))
        return records


def first_difference(expected, got):
    """A short unified diff of two lists of lines (empty when equal)."""
    import difflib
    if expected == got:
        return ""
    return "\n".join(difflib.unified_diff(expected, got, "expected", "got", lineterm="", n=2))
