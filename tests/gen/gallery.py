#!/usr/bin/env python3
"""Plays every example of examples/ and checks its screenshots.

Each examples/NAME/NAME.pas is compiled, verified with `velkaro dump`, and played in the
headless player (all of them in one browser); screenshots are taken while it plays. A shot
passes when the stage is not blank (more than two colours, none covering 99.5% of it) and the
chosen pixels have their colours; for an animated example a second shot, a second later, must
differ from the first. An example that takes input is played through its steps: mouse and key
events sent to the page, the movie played again in the same page (for what it keeps in a
shared object), and shots whose pixels only the right behaviour gives. Every example must be in
the table, so a new one gets its checks.

  gallery.py VELKARO            check
  gallery.py VELKARO --update   check, and keep the first shot (or the one marked to keep) as
                                examples/NAME/screenshot.png (the pictures README shows)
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

# Steps of an example that takes input (see screenshots.js): a shot checks its pixels
# [(x, y, RRGGBB, what is there)]; input is sent in stage coordinates.
def shot(points, after=300, keep=False, trace=None):
    step = {"after": after, "shot": True, "points": points, "keep": keep}
    if trace:
        step["trace"] = trace  # counted from the line the movie traces when it answers the input
    return step


def click(x, y, after=100):
    return {"after": after, "click": [x, y]}


def move(x, y, after=100):
    return {"after": after, "move": [x, y]}


def down(x, y, after=100):
    return {"after": after, "down": [x, y]}


def up(x, y, after=100):
    return {"after": after, "up": [x, y]}


def typed(text, after=100):
    return {"after": after, "type": text}


def press(key, after=100):
    return {"after": after, "press": key}


RESTART = {"restart": True}

# name: (animated, [(x, y, RRGGBB, what is there)]) for the examples that play by themselves,
# or {"steps": [...]} for those that take input.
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
    # The curves are plotted through the easing functions: a point of each checked curve where
    # another curve would not pass (the ball's places depend on the time, and are not checked).
    "easing": (True, [(120, 40, 0x2E86C1, "linear at half time: half way"),
                      (128, 184, 0x8E44AD, "back out at two thirds: past the end"),
                      (128, 197, 0xFDFEFE, "back out at two thirds: not where linear is"),
                      (120, 302, 0x17A589, "bounce out at half time: 0.77 of the way")]),
    # The first target stands in the middle; a hit scores a gold mark and sends the target away,
    # a click beside it a grey mark.
    "targets": {"steps": [
        shot([(240, 180, 0xE74C3C, "the first target, in the middle"),
              (21, 22, 0x1B2631, "no hit mark yet")]),
        click(240, 180),
        click(460, 340, after=300),
        shot([(21, 22, 0xF4D03F, "the gold mark of the hit"),
              (21, 42, 0x85929E, "the grey mark of the miss"),
              (35, 22, 0x1B2631, "no second hit mark"),
              (240, 180, 0x1B2631, "the middle, which the hit target left")], keep=True)]},
    # Restrict keeps the 9 out of the name and the x out of the age; Tab moves on; Send marks the
    # e-mail address without a dot red and puts the caret at its end; typing on makes it good.
    "form": {"steps": [
        shot([(421, 94, 0xBDC3C7, "the name's mark, grey while empty")]),
        click(200, 94),
        typed("Ada Lovelace9"),
        press("Tab"),
        typed("3x6"),
        press("Tab"),
        typed("ada@example"),
        click(200, 280),
        shot([(421, 94, 0x27AE60, "the name's mark, green"),
              (421, 154, 0x27AE60, "the age's mark: 36 is good"),
              (421, 214, 0xE74C3C, "the e-mail's mark, red: no dot after the @"),
              (150, 270, 0x2E86C1, "Send, not yet done")]),
        typed(".org"),
        click(200, 280),
        shot([(421, 214, 0x27AE60, "the e-mail's mark, green"),
              (150, 270, 0x27AE60, "Send, done")], keep=True)]},
    # A button drawn lighter under the mouse and darker when held; three releases on plus fill
    # three cells; the switch turns on; the slider is dragged to 60.
    "controls": {"steps": [
        move(230, 60, after=300),
        shot([(190, 50, 0x5DADE2, "plus under the mouse, lighter"),
              (70, 50, 0x2980B9, "minus, up")]),
        down(230, 60),
        shot([(190, 50, 0x1A5276, "plus held down, darker"),
              (73, 123, 0xD5D8DC, "the first cell, empty until the release")]),
        up(230, 60),
        click(230, 60),
        click(230, 60),
        click(90, 195),
        down(60, 290),
        move(150, 290),
        move(240, 292),
        up(240, 292),
        shot([(133, 123, 0xF39C12, "the third cell, filled"),
              (163, 123, 0xD5D8DC, "the fourth cell, empty"),
              (70, 195, 0x27AE60, "the switch, on"),
              (110, 195, 0xFFFFFF, "the switch's knob, on the right"),
              (200, 290, 0x8E44AD, "the slider's track, filled up to the knob"),
              (300, 290, 0xBDC3C7, "the track beyond the knob")], keep=True)]},
    # Three clicks and Ann; played again in the same page, the table read back from the shared
    # object shows her before any click; five clicks and Bob go first.
    "scores": {"steps": [
        shot([(280, 127, 0xFEF9E7, "no bar in the first row on the first run")]),
        click(130, 140),
        click(130, 140, after=80),
        click(130, 140, after=80),
        typed("Ann", after=3300),
        press("Enter"),
        shot([(280, 127, 0xAF601A, "Ann's bar, 3 points"), (310, 127, 0xFEF9E7, "past it")]),
        RESTART,
        shot([(280, 127, 0xAF601A, "Ann's bar, kept from the run before")], after=400),
        click(130, 140, after=0),
        click(130, 140, after=80),
        click(130, 140, after=80),
        click(130, 140, after=80),
        click(130, 140, after=80),
        typed("Bob", after=3300),
        press("Enter"),
        shot([(310, 127, 0xAF601A, "Bob's bar first, 5 points"),
              (280, 171, 0xAF601A, "Ann's bar second"),
              (310, 171, 0xFEF9E7, "Ann's bar, shorter")], keep=True)]},
    # A pad lights while its note plays and goes dark when the note has ended; key 3 plays the
    # third.
    "pads": {"steps": [
        click(80, 190, after=400),
        shot([(80, 150, 0xE74C3C, "the first pad, lit"), (190, 150, 0x7E5109, "the second, dark")],
             after=100, keep=True, trace="NoteC"),
        shot([(80, 150, 0x7B241C, "the first pad, dark again: its note ended")], after=2200),
        press("3", after=0),
        shot([(300, 150, 0x2ECC71, "the third pad, lit by its key")], after=100, trace="NoteG")]},
}
TOLERANCE = 10  # per channel
# A shot whose pixels are not yet right is taken again for up to this long (ms): on a busy
# machine the frame that answers an input may be drawn later than the step waited for.
WITHIN = 2000


def close(got, want):
    g = int(got, 16)
    return all(abs(((g >> s) & 255) - ((want >> s) & 255)) <= TOLERANCE for s in (16, 8, 0))


# The steps of an example, its shots given files in work and their pixels' points; and whether
# a later shot must differ from the first (an animated example).
def plan(name, work):
    check = CHECKS[name]
    if isinstance(check, dict):
        steps, animated = [dict(step) for step in check["steps"]], False
    else:
        animated, points = check
        steps = [shot(points, after=400)]
        if animated:
            steps.append(shot(points, after=1000))
    count = 0
    for step in steps:
        if step.get("shot"):
            count += 1
            step["shot"] = os.path.join(work, "%s-%d.png" % (name, count))
            step["pixels"] = [[x, y] for x, y, _, _ in step["points"]]
            step["expect"] = [want for _, _, want, _ in step["points"]]
            step["tolerance"], step["within"] = TOLERANCE, WITHIN
    return steps, animated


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
            steps, animated = plan(name, work)
            entries.append({"movie": movie, "steps": steps, "name": name, "animated": animated})
        listing = os.path.join(work, "list.json")
        with open(listing, "w") as f:
            json.dump([{"movie": e["movie"], "steps": e["steps"]} for e in entries], f)
        waits = sum(step.get("after", 0) + step.get("within", 0)
                    for e in entries for step in e["steps"]) / 1000
        run = subprocess.run(["node", os.path.join(HERE, "screenshots.js"), listing],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=120 + 10 * len(entries) + waits)
        if run.returncode not in (0, 1):
            print("FAIL the player could not run: %s" % run.stderr.decode("utf-8", "replace"))
            return 1
        records = [json.loads(line) for line in run.stdout.decode().splitlines() if line.strip()]
        for entry, record in zip(entries, records):
            name = entry["name"]
            shots = [step for step in entry["steps"] if step.get("shot")]
            problems = list(record["errors"])
            if len(record["shots"]) != len(shots):
                problems.append("took %d of %d screenshots" % (len(record["shots"]), len(shots)))
            for step, taken in zip(shots, record["shots"]):
                picture = os.path.basename(taken["file"])
                if taken["colours"] <= 2 or taken["top"] > 0.995:
                    problems.append("%s: the stage is blank (%d colours, the commonest on %.1f%%)"
                                    % (picture, taken["colours"], 100 * taken["top"]))
                for (x, y, want, what), got in zip(step["points"], taken["pixels"]):
                    if got is None or not close(got, want):
                        problems.append("%s: pixel %d,%d (%s) is %s, expected %06X"
                                        % (picture, x, y, what, got, want))
            if entry["animated"] and len(record["shots"]) == 2 and \
                    record["shots"][1]["changed"] < 0.0005:
                problems.append("animated, but the screenshot a second later is the same")
            if problems:
                traced = ["traced: " + line for line in record["traces"][-8:]]
                failures.append("%s:\n  %s" % (name, "\n  ".join(problems + traced)))
                continue
            kind = "animated" if entry["animated"] else "still"
            if isinstance(CHECKS[name], dict):
                kind = "played with input"
            print("ok %s (%s)" % (name, kind))
            if args.update and record["shots"]:
                kept = next((i for i, step in enumerate(shots) if step.get("keep")), 0)
                shutil.copyfile(record["shots"][kept]["file"],
                                os.path.join(EXAMPLES, name, "screenshot.png"))
    for failure in failures:
        print("FAIL " + failure)
    print("gallery: %d examples, %d failed" % (len(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
