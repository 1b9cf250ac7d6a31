#!/bin/bash
# A movie tries each way out to a local server that counts what reaches it (LoadVars, XML,
# loadVariables, loadMovie, getURL), reads a file beside it and one outside its folder. Played by
# `velkaro run` (headless Chromium) and by velkaro-player (Qt WebEngine, as the editor's preview),
# nothing reaches the server and only the file beside it is read; with --allow-network the movie
# reaches the server and reads its answer. Run by ctest with the velkaro binary as $1.
set -u
VELKARO=$(realpath "$1")
PLAYER=$(dirname "$VELKARO")/velkaro-player
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# plays HOST FLAG OUT: the movie's traces (and the host's messages) in OUT.
plays() {
    local host=$1 flag=$2 out=$3
    if [ "$host" = run ]; then
        "$VELKARO" run "$work/prog/escape.swf" --ms 4000 $flag >"$out" 2>&1
        return
    fi
    # The player runs until its window is closed: it is ended once the three answers are in.
    # (The output file is made first: the wait below must not read it before the player has.)
    : >"$out"
    setsid xvfb-run -a "$PLAYER" $flag "$work/prog/escape.swf" >"$out" 2>&1 &
    local pid=$! waited=0
    while [ $waited -lt 600 ] && [ "$(grep -cE '^(beside|outside|remote): ' "$out")" -lt 3 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    sleep 1 # the loads that answer nothing have had their time too
    kill -- -"$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

mkdir -p "$work/prog"
printf 'word=beside' >"$work/prog/data.txt"
printf 'word=secret' >"$work/secret.txt"

# host | flag | requests expected at the server (none, or some) | the answer the movie reads
table='
run||none|undefined
run|--allow-network|some|word=outside
player||none|undefined
player|--allow-network|some|word=outside
'
if ! command -v xvfb-run >/dev/null || [ ! -x "$PLAYER" ]; then
    echo "skipped velkaro-player: no xvfb-run or no $PLAYER"
    table=$(grep '^run' <<<"$table")
fi
while IFS='|' read -r host flag reached remote; do
    [ -n "$host" ] || continue
    label="$host ${flag:-(no flag)}"
    log=$work/requests-$host$flag
    : >"$log"
    coproc server { exec python3 "$here/network/counting_server.py" "$log" 120; }
    read -r port <&"${server[0]}"
    sed "s/@PORT@/$port/g" "$here/network/escape.pas.in" >"$work/prog/escape.pas"
    "$VELKARO" compile "$work/prog/escape.pas" || fail "$label: the probe does not compile"
    out=$work/out-$host$flag
    plays "$host" "$flag" "$out"
    kill "$server_PID" 2>/dev/null
    wait "$server_PID" 2>/dev/null
    requests=$(wc -l <"$log")
    if [ "$reached" = none ] && [ "$requests" != 0 ]; then
        fail "$label: $requests requests reached the server: $(tr '\n' ' ' <"$log")"
    elif [ "$reached" = some ] && ! grep -q '^/loadvars?secret=42$' "$log"; then
        fail "$label: the movie's load did not reach the server: $(tr '\n' ' ' <"$log")"
    fi
    grep -qx 'beside: word=beside' "$out" || fail "$label: the file beside the movie was not read: $(cat "$out")"
    grep -qx 'outside: undefined' "$out" || fail "$label: the file outside the movie's folder was read: $(cat "$out")"
    grep -qx "remote: $remote" "$out" || fail "$label: the server's answer is not 'remote: $remote': $(cat "$out")"
done <<<"$table"

if [ $failures = 0 ]; then echo "network: all passed"; else exit 1; fi
