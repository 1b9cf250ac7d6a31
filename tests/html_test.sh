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
