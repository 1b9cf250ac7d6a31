#!/usr/bin/env bash
# velkaro html: the folder it writes (movie, page, host script, favicon, Ruffle's files), its
# default place, a failed compilation that leaves no folder behind, and the page opened in
# headless Chromium from a local static server in windows of three sizes: the movie starts by
# itself, the whole stage shows scaled to the window on the movie's background, and its traces
# are read. Run by ctest with the velkaro binary as $1.
set -u
VELKARO=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$VELKARO" html "$here/html/ticker.pas" -o "$work/site" 2>&1) || fail "html exited $?: $out"
for f in index.html ticker.swf host.js favicon.svg ruffle/ruffle.js ruffle/LICENSE_MIT; do
    [ -s "$work/site/$f" ] || fail "the folder lacks $f"
done
ls "$work/site/ruffle/"*.wasm >/dev/null 2>&1 || fail "the folder lacks Ruffle's WebAssembly"
ls "$work/site/ruffle/"*.map >/dev/null 2>&1 && fail "source maps were copied"

mkdir -p "$work/src"
cp "$here/html/ticker.pas" "$work/src/"
(cd "$work" && "$VELKARO" html src/ticker.pas >/dev/null 2>&1) || fail "html without -o failed"
[ -s "$work/src/ticker-html/index.html" ] || fail "without -o the folder is not src/ticker-html"

printf 'program Broken;\nbegin\n  trace(\nend.\n' >"$work/src/broken.pas"
"$VELKARO" html "$work/src/broken.pas" >/dev/null 2>&1
[ $? = 1 ] || fail "a compile error did not exit 1"
[ -e "$work/src/broken-html" ] && fail "a failed compilation left its folder behind"

# The folder: a user's own is refused unless --force is given (a folder velkaro html wrote, one
# it makes, or an empty one need none); / and the home folder always; missing parents are not
# made, as compile -o makes none. Each refused case leaves what was there.
mkdir -p "$work/user" "$work/empty" "$work/home" "$work/sub"
printf 'my page\n' >"$work/user/index.html"
printf 'my movie\n' >"$work/user/ticker.swf"
printf 'a file\n' >"$work/file"
# (Into / the program given does not compile, so that a fault that let it through writes nothing.)
while IFS='|' read -r status folder pattern; do
    [ -n "$status" ] || continue
    program=$here/html/ticker.pas
    [ "$folder" = / ] && program=$work/src/broken.pas
    out=$(HOME=$work/home "$VELKARO" html "$program" -o "$folder" 2>&1)
    got=$?
    [ "$got" = "$status" ] || fail "html -o $folder exited $got, expected $status: $out"
    grep -qE -- "$pattern" <<<"$out" || fail "html -o $folder: output does not match '$pattern': $out"
done <<TABLE
1|$work/user|^velkaro: note: .*user holds files that velkaro html did not write.*--force
1|/|^velkaro: note: / is the root folder
1|$work/home|home folder
1|$work/sub/../home/|home folder
1|$work/a/b/c|the folder $work/a/b does not exist
1|$work/file|it is not a folder
0|$work/empty|wrote
0|$work/site|wrote
TABLE
[ "$(cat "$work/user/index.html" "$work/user/ticker.swf")" = "$(printf 'my page\nmy movie')" ] ||
    fail "a refused folder was written"
[ -z "$(ls -A "$work/home")" ] || fail "the home folder was written: $(ls -A "$work/home")"
[ -e "$work/a" ] && fail "missing parents were made"
out=$(HOME=$work/home "$VELKARO" html "$work/src/broken.pas" -o / --force 2>&1)
grep -q "is the root folder" <<<"$out" || fail "--force let html into /: $out"
"$VELKARO" html "$here/html/ticker.pas" -o "$work/user" --force >/dev/null 2>&1 ||
    fail "--force did not write into a user's folder"
[ "$(head -c 15 "$work/user/index.html")" = "<!doctype html>" ] || fail "--force wrote no page"
[ -e "$work/user/.velkaro-html" ] || fail "--force left no marker"
"$VELKARO" html "$here/html/ticker.pas" -o "$work/user" >/dev/null 2>&1 ||
    fail "a folder written with --force needs it again"
mkdir "$work/empty2"
"$VELKARO" html "$work/src/broken.pas" -o "$work/empty2" >/dev/null 2>&1
[ -d "$work/empty2" ] && [ -z "$(ls -A "$work/empty2")" ] ||
    fail "a failed compilation did not leave an empty folder as it was"

# The page itself: lang, the viewport meta tag, the program's name as title, the favicon, the
# noscript message, the host script with its settings.
grep -q '<html lang="en">' "$work/site/index.html" || fail "index.html has no lang"
grep -q '<meta name="viewport" content="width=device-width, initial-scale=1">' "$work/site/index.html" ||
    fail "index.html has no viewport meta tag"
grep -q '<title>Ticker</title>' "$work/site/index.html" || fail "the title is not the program's name"
grep -q '<link rel="icon" href="favicon.svg"' "$work/site/index.html" || fail "index.html names no favicon"
grep -q '<svg ' "$work/site/favicon.svg" || fail "favicon.svg is no SVG picture"
grep -q '<noscript><p>This page plays a Flash movie in Ruffle, which needs JavaScript' "$work/site/index.html" ||
    fail "index.html has no noscript message"
cmp -s "$work/site/host.js" "$here/../player/lib/host.js" || fail "host.js is not the player's host script"
out=$("$VELKARO" html "$here/html/ticker.pas" -o "$work/grown" --grow 2>&1) || fail "html --grow exited $?: $out"

# In windows of three sizes the whole stage shows, scaled down to fit a phone's width, at its
# own size centred in a large window, and scaled up to fill it with --grow: each corner square
# at its place, the page's background around the stage, no scrolling. The points are worked out
# here from the frame size, apart from the page's layout.
python3 - "$here/gen/html_page.js" "$work" <<'PY' || failures=$((failures + 1))
import json, os, subprocess, sys
script, work = sys.argv[1], sys.argv[2]
W, H = 640, 400
BACKGROUND = 0x336699
CORNERS = [(10, 10, 0xFF0000, "top left"), (W - 10, 10, 0x00FF00, "top right"),
           (10, H - 10, 0x0000FF, "bottom left"), (W - 10, H - 10, 0xFFFF00, "bottom right"),
           (60, 10, BACKGROUND, "between the top squares"), (W / 2, H / 2, BACKGROUND, "centre")]
WINDOWS = [("site", 360, 640, False), ("site", 1024, 768, False), ("site", 1800, 1000, False),
           ("grown", 1800, 1000, True)]

def geometry(width, height, grow):
    scale = min(width / W, height / H)
    if not grow:
        scale = min(1, scale)
    w, h = W * scale, H * scale
    return scale, (width - w) / 2, (height - h) / 2

problems = []
for folder in ("site", "grown"):
    windows, expected = [], []
    for name, width, height, grow in WINDOWS:
        if name != folder:
            continue
        scale, left, top = geometry(width, height, grow)
        points, wants = [], []
        for x, y, colour, what in CORNERS:
            points.append([int(left + x * scale), int(top + y * scale)])
            wants.append((colour, what))
        if left >= 8:
            points.append([int(left - 6), int(height / 2)])
            wants.append((BACKGROUND, "left of the stage"))
        if top >= 8:
            points.append([int(width / 2), int(top - 6)])
            wants.append((BACKGROUND, "above the stage"))
        shot = os.path.join(work, "%s-%dx%d.png" % (folder, width, height))
        windows.append({"width": width, "height": height, "points": points, "file": shot})
        expected.append((width, height, scale, wants, points))
    with open(os.path.join(work, "windows.json"), "w") as f:
        json.dump(windows, f)
    run = subprocess.run(["node", script, os.path.join(work, folder), os.path.join(work, "windows.json")],
                         stdout=subprocess.PIPE, timeout=300)
    if run.returncode != 0:
        problems.append("%s: html_page.js exited %d" % (folder, run.returncode))
        continue
    page = json.loads(run.stdout)
    problems += ["%s: %s" % (folder, e) for e in page["errors"]]
    for (width, height, scale, wants, points), window in zip(expected, page["windows"]):
        where = "%s, window %dx%d" % (folder, width, height)
        ticks = [l for l in window["traces"] if l.startswith("tick ")]
        if len(ticks) < 2 or any(not l.endswith("on a stage of %dx%d" % (W, H)) for l in ticks):
            problems.append("%s: traces %s" % (where, window["traces"]))
        if window["overlay"]:
            problems.append("%s: shown over the movie: %s" % (where, window["overlay"]))
        if window["scrollWidth"] > width or window["scrollHeight"] > height:
            problems.append("%s: the page scrolls (%dx%d)" % (where, window["scrollWidth"], window["scrollHeight"]))
        for (want, what), point, got in zip(wants, points, window["pixels"]):
            g = int(got or "-1", 16)
            if got is None or any(abs((g >> s & 255) - (want >> s & 255)) > 10 for s in (16, 8, 0)):
                problems.append("%s (scale %.3f): %s at %d,%d is %s, not %06X"
                                % (where, scale, what, point[0], point[1], got, want))
for p in problems:
    print("FAIL: page: " + p)
sys.exit(1 if problems else 0)
PY

if [ $failures = 0 ]; then echo "html: all passed"; else exit 1; fi
