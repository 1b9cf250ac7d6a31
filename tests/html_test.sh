#!/usr/bin/env bash
# velkaro html: the folder it writes (movie, page, Ruffle's files), its default place, a failed
# compilation that leaves no folder behind, and the page opened in headless Chromium from a
# local static server: the movie starts by itself, at its frame size on its background, and
# its traces are read. Run by ctest with the velkaro binary as $1.
set -u
VELKARO=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$VELKARO" html "$here/html/ticker.pas" -o "$work/site" 2>&1) || fail "html exited $?: $out"
for f in index.html ticker.swf ruffle/ruffle.js ruffle/LICENSE_MIT; do
    [ -s "$work/site/$f" ] || fail "the folder lacks $f"
done
ls "$work/site/ruffle/"*.wasm >/dev/null 2>&1 || fail "the folder lacks Ruffle's WebAssembly"
ls "$work/site/ruffle/"*.map >/dev/null 2>&1 && fail "source maps were copied"
grep -q 'autoplay: "on"' "$work/site/index.html" || fail "index.html does not autoplay"
grep -q 'splashScreen: false' "$work/site/index.html" || fail "index.html shows a splash screen"

mkdir -p "$work/src"
cp "$here/html/ticker.pas" "$work/src/"
(cd "$work" && "$VELKARO" html src/ticker.pas >/dev/null 2>&1) || fail "html without -o failed"
[ -s "$work/src/ticker-html/index.html" ] || fail "without -o the folder is not src/ticker-html"

printf 'program Broken;\nbegin\n  trace(\nend.\n' >"$work/src/broken.pas"
"$VELKARO" html "$work/src/broken.pas" >/dev/null 2>&1
[ $? = 1 ] || fail "a compile error did not exit 1"
[ -e "$work/src/broken-html" ] && fail "a failed compilation left its folder behind"

page=$(node "$here/gen/html_page.js" "$work/site") || fail "html_page.js exited $?"
python3 - "$page" <<'PY' || failures=$((failures + 1))
import json, sys
page = json.loads(sys.argv[1])
problems = list(page["errors"])
ticks = [l for l in page["traces"] if l.startswith("tick ")]
if len(ticks) < 2 or any(not l.endswith("on a stage of 320x200") for l in ticks):
    problems.append("traces: %s" % page["traces"])
if (page["width"], page["height"]) != (320, 200):
    problems.append("the player is %dx%d, not 320x200" % (page["width"], page["height"]))
if page["centre"] != "336699":
    problems.append("the stage's centre is %s, not the background 336699" % page["centre"])
if page["overlay"]:
    problems.append("shown over the movie: " + page["overlay"])
for p in problems:
    print("FAIL: page: " + p)
sys.exit(1 if problems else 0)
PY

if [ $failures = 0 ]; then echo "html: all passed"; else exit 1; fi
