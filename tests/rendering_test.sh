#!/usr/bin/env bash
# What the user sees is what the movie draws, through each host that runs in Chromium: a movie
# with a drop shadow, a blur, a blend mode and a half-transparent bitmap (render/rendering.pas)
# checked at the pixels of render/pixels.txt in `velkaro run --screenshot` and in the page that
# `velkaro html` publishes; and the check itself shown to catch a renderer that draws no filters
# (Ruffle's canvas renderer fails it). The editor's preview and velkaro-player are checked by
# preview_window_test. Run by ctest with the velkaro binary as $1.
set -u
VELKARO=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$here/render/rendering.pas" "$here/render/halves.bmp" "$work/"
points=$(grep -v '^#' "$here/render/pixels.txt" | awk '{print $1, $2}' | tr '\n' ' ')

# Compares the colours read at the points (one a line, in the order of pixels.txt) with the
# table; prints what differs and answers 1 when anything does.
check() {
    python3 - "$here/render/pixels.txt" "$1" "$2" <<'PY'
import sys
table, where, got = sys.argv[1], sys.argv[2], sys.argv[3].split()
rows = [l.split(None, 4) for l in open(table) if l.strip() and not l.startswith("#")]
bad = 0
for (x, y, want, tolerance, what), colour in zip(rows, got + ["none"] * len(rows)):
    w, t = int(want, 16), int(tolerance)
    g = int(colour, 16) if colour != "none" else -1
    if g < 0 or any(abs((g >> s & 255) - (w >> s & 255)) > t for s in (16, 8, 0)):
        print("%s: %s at %s,%s is %s, not %s" % (where, what, x, y, colour, want))
        bad += 1
sys.exit(1 if bad else 0)
PY
}

out=$("$VELKARO" run "$work/rendering.pas" --screenshot "$work/run.png" 2>&1)
[ "$out" = drawn ] || fail "velkaro run printed: $out"
report=$(check "velkaro run" "$(node "$here/gen/png.js" "$work/run.png" $points)") || fail "$report"

# The same check fails for the canvas renderer, which draws neither filters nor premultiplied
# colours: at the shadow, the blur's edge and the bitmap's half-transparent half.
node "$here/../player/play.js" --renderer canvas --screenshot "$work/canvas.png" "$work/rendering.swf" >/dev/null 2>&1
report=$(check canvas "$(node "$here/gen/png.js" "$work/canvas.png" $points)")
for what in "the drop shadow" "the blur's edge" "blue 200 at half alpha"; do
    grep -q "^canvas: $what" <<<"$report" || fail "the check does not catch the canvas renderer at $what: $report"
done

out=$("$VELKARO" html "$work/rendering.pas" -o "$work/site" 2>&1) || fail "html: $out"
python3 - "$work" "$points" <<'PY'
import json, sys
work, points = sys.argv[1], sys.argv[2].split()
xy = [[int(points[i]), int(points[i + 1])] for i in range(0, len(points), 2)]
json.dump([{"width": 200, "height": 120, "points": xy, "lines": 1}], open(work + "/windows.json", "w"))
PY
page=$(node "$here/gen/html_page.js" "$work/site" "$work/windows.json") || fail "html_page.js exited $?"
colours=$(python3 -c 'import json,sys; p=json.loads(sys.argv[1]); print(" ".join(c or "none" for c in p["windows"][0]["pixels"]) if p["windows"] else ""); [print("ERR", e, file=sys.stderr) for e in p["errors"]]' "$page" 2>"$work/page.err")
[ -s "$work/page.err" ] && fail "the published page: $(cat "$work/page.err")"
report=$(check "the published page" "$colours") || fail "$report"

if [ $failures = 0 ]; then echo "rendering: all passed"; else exit 1; fi
