#!/bin/bash
# The checks of an installed tree, made by install_test.sh (cmake --install, the tree then moved)
# and package_test.sh (the Debian package, unpacked): everything is run from PREFIX, which holds
# bin/ and share/; nothing of the build tree is on the programs' search.
#
#   check_tree.sh PREFIX BUILD VERSION
#
# From the tree: the version, the unit search, velkaro compile, run and html (the folder it
# writes), the editor's window run from the tree's bin/ (a movie played in its preview),
# velkaro-ide itself (its preview page served with the tree's Ruffle), velkaro-player under Xvfb,
# the desktop entry and metainfo, and the messages when the data folders are gone.
set -u
prefix=$(realpath "$1")
build=$(realpath "$2")
version=$3
src=$VELKARO_SOURCE_DIR
bin=$prefix/bin
share=$prefix/share
work=$(realpath "$(mktemp -d)")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -f "$bin/installed_ide"
    [ -d "$work/player" ] && mv "$work/player" "$share/velkaro/player"
    [ -d "$work/units" ] && mv "$work/units" "$share/velkaro/units"
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Waits up to $1 seconds for the command after it to succeed.
within() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 4))); do
        "$@" && return 0
        sleep 0.25
    done
    return 1
}
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$work/hello"
cp "$src/examples/hello/hello.pas" "$work/hello/"

out=$("$bin/velkaro" --version 2>&1)
[ "$out" = "velkaro $version" ] || fail "velkaro --version printed: $out"

# The units: the program's folder, then units/ beside the executable, then the tree's share.
out=$("$bin/velkaro" compile "$work/hello/hello.pas" 2>&1) || fail "compile hello.pas: $out"
printf 'program P;\nuses Nowhere;\nbegin end.\n' >"$work/p.pas"
out=$("$bin/velkaro" check "$work/p.pas" 2>&1)
looked="note: looked in $work/Nowhere.pas, $bin/units/Nowhere.pas, $share/velkaro/units/Nowhere.pas"
[[ "$out" == *": $looked" ]] || fail "a missing unit was not looked for in the tree only: $out"

out=$("$bin/velkaro" run "$work/hello/hello.swf" 2>&1)
[ "$out" = "Hello from Velkaro" ] || fail "velkaro run hello.swf printed: $out"

# velkaro html: the page, the movie, the tree's Ruffle and host script (html_test.sh plays such
# pages).
out=$("$bin/velkaro" html "$work/hello/hello.pas" -o "$work/site" 2>&1) || fail "html: $out"
ruffle=$share/velkaro/player/node_modules/@ruffle-rs/ruffle
for f in index.html hello.swf ruffle/ruffle.js ruffle/LICENSE_MIT ruffle/LICENSE_APACHE; do
    [ -s "$work/site/$f" ] || fail "the html folder lacks $f"
done
for f in "$ruffle"/*.wasm "$ruffle"/*.js; do
    cmp -s "$f" "$work/site/ruffle/$(basename "$f")" || fail "html did not copy $f"
done
cmp -s "$share/velkaro/player/lib/host.js" "$work/site/host.js" || fail "html did not copy the tree's host.js"
grep -q 'hello\.swf' "$work/site/index.html" || fail "index.html does not name hello.swf"

# The editor's window, from the tree's bin/: the movie plays in the preview.
cp "$build/installed_ide" "$bin/"
out=$(QT_QPA_PLATFORM=offscreen timeout 120 "$bin/installed_ide" "$work/ide.ini" \
      "$work/hello/hello.pas" "Hello from Velkaro" 2>"$work/ide.err")
status=$?
rm -f "$bin/installed_ide"
[ $status = 0 ] || fail "the editor's window exited $status: $out $(grep -v 'XDG_RUNTIME\|propagateSize\|graphics backend\|before QtWebEngineCore' "$work/ide.err")"
for line in "trace: Hello from Velkaro" "ruffle: loaded" "about: Version $version"; do
    grep -qxF "$line" <<<"$out" || fail "the editor's window did not print '$line': $out"
done

# velkaro-ide itself, started with the file: its preview page is up and serves the tree's Ruffle
# (read through Qt WebEngine's remote debugging, which lists the page).
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
QT_QPA_PLATFORM=offscreen QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$port \
    "$bin/velkaro-ide" "$work/hello/hello.pas" >"$work/velkaro-ide.log" 2>&1 &
pids+=($!)
python3 - "$port" "$ruffle/ruffle.js" <<'PY' || fail "velkaro-ide's preview page: see above; $(tail -5 "$work/velkaro-ide.log")"
import json, sys, time, urllib.request
port, ruffle = sys.argv[1], sys.argv[2]
page = None
for _ in range(240):
    try:
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=2))
        page = next((p for p in pages if p["url"].endswith("/index.html")), None)
        if page: break
    except OSError:
        pass
    time.sleep(0.25)
if not page:
    sys.exit("FAIL: velkaro-ide shows no preview page")
served = urllib.request.urlopen(page["url"][: -len("index.html")] + "ruffle/ruffle.js", timeout=10).read()
if served != open(ruffle, "rb").read():
    sys.exit("FAIL: velkaro-ide's preview serves another ruffle.js than the tree's")
PY
kill "${pids[-1]}" 2>/dev/null

# velkaro-player, under Xvfb: the movie's trace on its standard output.
xvfb-run -a bash -c '
    "$1" "$2" >"$3" 2>&1 &
    player=$!
    for _ in $(seq 240); do grep -qx "Hello from Velkaro" "$3" && break; sleep 0.25; done
    kill $player; wait $player 2>/dev/null; true' _ "$bin/velkaro-player" "$work/hello/hello.swf" \
    "$work/player.out"
grep -qx "Hello from Velkaro" "$work/player.out" || fail "velkaro-player printed: $(cat "$work/player.out")"

# The menu entry opens the editor on a file and offers it for Pascal sources, not as the default.
desktop=$share/applications/velkaro-ide.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for line in "Exec=velkaro-ide %f" "MimeType=text/x-pascal;" "Categories=Development;IDE;" "Icon=velkaro-ide"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
cp -r "$share/applications" "$work/applications"
update-desktop-database "$work/applications"
grep -qx "text/x-pascal=velkaro-ide.desktop;" "$work/applications/mimeinfo.cache" ||
    fail "text/x-pascal files are not offered to the editor: $(cat "$work/applications/mimeinfo.cache")"
[ -e "$share/applications/mimeapps.list" ] && fail "the tree makes itself a default application"
[ -s "$share/icons/hicolor/scalable/apps/velkaro-ide.svg" ] || fail "no icon"
metainfo=$share/metainfo/org.velkaro.velkaro.metainfo.xml
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo names another version"
for page in velkaro velkaro-ide velkaro-player; do
    [ -s "$share/man/man1/$page.1.gz" ] || fail "no manual page $page.1.gz"
done
out=$(MANWIDTH=80 man -l "$share/man/man1/velkaro.1.gz" 2>&1)
grep -qE "velkaro +html +FILE.pas" <<<"$out" || fail "the manual page lacks the usage: $out"

# Without the data folders, each program says where it looked.
mv "$share/velkaro/player" "$work/player"
out=$("$bin/velkaro" run "$work/hello/hello.swf" 2>&1)
status=$?
[ $status = 2 ] && [ "$out" = "velkaro: error: the player is missing; looked in $bin/player/play.js and $share/velkaro/player/play.js" ] ||
    fail "run without the player exited $status: $out"
out=$("$bin/velkaro" html "$work/hello/hello.pas" -o "$work/site2" 2>&1)
grep -qF "Ruffle's files are missing; looked in $bin/player/node_modules/@ruffle-rs/ruffle/ruffle.js and $share/velkaro/player/node_modules/@ruffle-rs/ruffle/ruffle.js" <<<"$out" ||
    fail "html without the player printed: $out"
out=$(QT_QPA_PLATFORM=offscreen timeout 60 "$bin/velkaro-player" "$work/hello/hello.swf" 2>&1)
status=$?
[ $status = 1 ] && grep -qF "velkaro-player: error: Ruffle is missing; looked in $bin/player/" <<<"$out" ||
    fail "velkaro-player without the player exited $status: $out"
mv "$work/player" "$share/velkaro/player"
mv "$share/velkaro/units" "$work/units"
out=$("$bin/velkaro" compile "$work/hello/hello.pas" 2>&1)
grep -qF "note: looked in $work/hello/Flash.pas, $bin/units/Flash.pas, $share/velkaro/units/Flash.pas" <<<"$out" ||
    fail "compile without the units printed: $out"
mv "$work/units" "$share/velkaro/units"

exit $((failures > 0))
