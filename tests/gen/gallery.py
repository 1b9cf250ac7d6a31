#!/usr/bin/env python3
"""Plays every example of examples/ and checks its screenshots.

Each examples/NAME/NAME.pas is compiled, verified with `velkaro dump`, and played in the
headless player (all of them in one browser); screenshots are taken while it plays. A shot
passes when the stage is not blank (more than two colours, none covering 99.5% of it) and the
chosen pixels below have their colours; for an animated example a second shot, a second
later, must differ from the first. Every example must be in the table, so a new one gets its
checks.

  gallery.py VELKARO            check
  gallery.py VELKARO --update   check, and keep the first shot as examples/NAME/screenshot.png
                                (the pictures README shows)
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import movies  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.realpath(os.path.join(HERE, "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")

# name: (animated, [(x, y, RRGGBB, what is there)])
CHECKS = {
    "hello": (False, [(5, 5, 0xFFF8E7, "background")]),
    "shapes": (False, [(5, 5, 0xF4F1E8, "background"), (120, 110, 0x3366CC, "first square")]),
    "balls": (True, [(5, 5, 0xF2C14E, "header"), (470, 30, 0xF2C14E, "header")]),
    "breakout": (True, [(3, 200, 0x5C6B7A, "left wall"), (476, 200, 0x5C6B7A, "right wall"),
                        (240, 3, 0x5C6B7A, "top wall")]),
    "text": (False, [(470, 350, 0xFAF7F0, "background"), (440, 240, 0xE9F5F2, "box background")]),
    "bitmaps": (True, [(48, 82, 0xFFD166, "the embedded tile's sun"),
                       (17, 51, 0x1B263B, "the embedded tile's frame"),
                       (470, 355, 0xF0EDE5, "background")]),
    "clock": (True, [(5, 5, 0x2B2D42, "background"), (180, 170, 0xEF233C, "centre cap")]),
    "particles": (True, [(5, 5, 0x0B0C10, "background"), (240, 350, 0x45A29E, "emitter base")]),
    "data": (False, [(5, 5, 0x3D405B, "title band"), (470, 350, 0xF6F1E9, "background")]),
}
TOLERANCE = 10  # per channel


def close(got, want):
    g = int(got, 16)
    return all(abs(((g >> s) & 255) - ((want >> s) & 255)) <= TOLERANCE for s in (16, 8, 0))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkaro")
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    tools = movies.Toolchain(args.velkaro, SOURCE)
    names = sorted(n for n in os.listdir(EXAMPLES)
                   if os.path.exists(os.path.join(EXAMPLES, n, n + ".pas")))
    failures = []
    for name in names:
        if name not in CHECKS:
            failures.append("%s: no screenshot checks for it in %s" % (name, __file__))
    with tempfile.TemporaryDirectory(prefix="velkaro-gallery-") as work:
        entries = []
        for name in names:
            if name not in CHECKS:
                continue
            movie = os.path.join(work, name + ".swf")
            status, stderr = tools.compile(os.path.join(EXAMPLES, name, name + ".pas"), movie)
            if status != 0:
                failures.append("%s: does not compile:\n%s" % (name, stderr))
                continue
            status, listing = tools.dump(movie)
            if status != 0:
                failures.append("%s: velkaro dump found faults:\n%s" % (name, listing[-2000:]))
                continue
            animated, points = CHECKS[name]
            shots = [{"file": os.path.join(work, name + "-1.png"), "after": 400}]
            if animated:
                shots.append({"file": os.path.join(work, name + "-2.png"), "after": 1000})
            entries.append({"movie": movie, "shots": shots,
                            "pixels": [[x, y] for x, y, _, _ in points], "name": name})
        listing = os.path.join(work, "list.json")
        with open(listing, "w") as f:
            json.dump(entries, f)
        run = subprocess.run(["node", os.path.join(HERE, "screenshots.js"), listing],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=120 + 10 * len(entries))
        if run.returncode not in (0, 1):
            print("FAIL the player could not run: %s" % run.stderr.decode("utf-8", "replace"))
            return 1
        records = [json.loads(line) for line in run.stdout.decode().splitlines() if line.strip()]
        for entry, record in zip(entries, records):
            name = entry["name"]
            animated, points = CHECKS[name]
            problems = list(record["errors"])
            if len(record["shots"]) != len(entry["shots"]):
                problems.append("took %d of %d screenshots" % (len(record["shots"]),
                                                               len(entry["shots"])))
            for shot in record["shots"]:
                if shot["colours"] <= 2 or shot["top"] > 0.995:
                    problems.append("%s: the stage is blank (%d colours, the commonest on %.1f%%)"
                                    % (os.path.basename(shot["file"]), shot["colours"],
                                       100 * shot["top"]))
                for (x, y, want, what), got in zip(points, shot["pixels"]):
                    if got is None or not close(got, want):
                        problems.append("%s: pixel %d,%d (%s) is %s, expected %06X"
                                        % (os.path.basename(shot["file"]), x, y, what, got, want))
            if animated and len(record["shots"]) == 2 and record["shots"][1]["changed"] < 0.0005:
                problems.append("animated, but the screenshot a second later is the same")
            if problems:
                failures.append("%s:\n  %s" % (name, "\n  ".join(problems)))
            else:
                print("ok %s (%s)" % (name, "animated" if animated else "still"))
                if args.update:
                    shutil.copyfile(record["shots"][0]["file"],
                                    os.path.join(EXAMPLES, name, "screenshot.png"))
    for failure in failures:
        print("FAIL " + failure)
    print("gallery: %d examples, %d failed" % (len(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
