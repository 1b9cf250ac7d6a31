#!/bin/bash
# The velkaro command line as a new user meets it: run from another folder, with units beside
# the program and in a --units folder; error format, exit statuses, usage.
set -u
VELKARO=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect() { # expect STATUS "STDOUT+STDERR pattern" command...
    local status=$1 pattern=$2
    shift 2
    local out
    out=$("$@" 2>&1)
    local got=$?
    [ "$got" = "$status" ] || fail "$* exited $got, expected $status: $out"
    if [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<<"$out"; then
        fail "$*: output does not match '$pattern': $out"
    fi
}

mkdir -p "$work/project/lib" "$work/elsewhere"
cat >"$work/project/game.pas" <<'PAS'
program Game;
uses Helpers, Shapes;
begin
end.
PAS
printf 'unit Helpers;\ninterface\nimplementation\nend.\n' >"$work/project/Helpers.pas"
printf 'unit Shapes;\ninterface\nuses Helpers;\nimplementation\nend.\n' >"$work/project/lib/Shapes.pas"
printf 'program Broken;\nbegin\nend\nwhat\n' >"$work/project/broken.pas"

cd "$work/elsewhere"
expect 0 "" "$VELKARO" check ../project/game.pas --units ../project/lib
expect 1 "Unit not found Shapes.pas" "$VELKARO" check ../project/game.pas
expect 0 "" "$VELKARO" compile "$work/project/game.pas" --units "$work/project/lib"
[ -s "$work/project/game.swf" ] || fail "compile did not write game.swf beside the source"
[ "$(head -c 3 "$work/project/game.swf")" = "CWS" ] || fail "game.swf is not a compressed movie"
expect 0 "" "$VELKARO" compile ../project/game.pas --units ../project/lib -o "$work/out.swf"
[ -s "$work/out.swf" ] || fail "-o did not write out.swf"

out=$("$VELKARO" check ../project/broken.pas 2>&1)
status=$?
[ $status = 1 ] || fail "broken.pas exited $status"
expected=$(printf '../project/broken.pas:4:1: error: . expected\n  what\n  ^')
[ "$out" = "$expected" ] || fail "error report was: $out"

# Notes follow the source line and caret; the error's first line is as without them.
printf 'program Rounding;\nvar x: Integer;\nbegin\n  x := Round(2.5);\nend.\n' >"$work/project/round.pas"
out=$("$VELKARO" check ../project/round.pas 2>&1)
status=$?
[ $status = 1 ] || fail "round.pas exited $status"
expected=$(printf '%s\n' '../project/round.pas:4:8: error: Unexpected token Round' '    x := Round(2.5);' \
    '         ^' \
    '../project/round.pas:4:8: note: Round is declared in unit FlashMath: add it to the uses clause (uses FlashMath;)')
[ "$out" = "$expected" ] || fail "error report with a note was: $out"

# dump of a file that is not a movie: one line, no listing.
printf 'program X;\n' >"$work/notmovie.swf"
out=$("$VELKARO" dump "$work/notmovie.swf" 2>&1)
status=$?
[ $status = 1 ] || fail "dump of a non-movie exited $status"
[ "$out" = "velkaro: error: $work/notmovie.swf is not a Flash movie (a movie starts with FWS or CWS)" ] ||
    fail "dump of a non-movie printed: $out"

expect 0 "Helpers.pas: Unit is ok" "$VELKARO" compile ../project/Helpers.pas
[ -e "$work/project/Helpers.swf" ] && fail "a unit wrote a movie"
expect 1 "^velkaro: error: Cannot open file nothing.pas$" "$VELKARO" check nothing.pas
# File problems: the file's name and why, in plain words, and never a source overwritten.
mkdir -p "$work/folder.pas" "$work/folder.swf"
expect 1 "^velkaro: note: $work/folder.pas: it is a folder$" "$VELKARO" compile "$work/folder.pas"
expect 1 "^velkaro: note: $work/folder.swf: it is a folder$" "$VELKARO" dump "$work/folder.swf"
expect 1 "^velkaro: error: Cannot open file nothing.swf$" "$VELKARO" dump nothing.swf
expect 1 "^velkaro: note: nothing.swf: no such file$" "$VELKARO" run nothing.swf
printf 'program Keep;\nuses Helpers;\nbegin\nend.\n' >"$work/keep.pas"
expect 1 "the folder $work/no/such does not exist" "$VELKARO" compile "$work/keep.pas" \
    --units ../project -o "$work/no/such/x.swf"
before=$(cat "$work/keep.pas")
expect 1 "^velkaro: error: Cannot write file $work/keep.pas$" "$VELKARO" compile "$work/keep.pas" \
    --units ../project -o "$work/keep.pas"
expect 1 "is the source file" "$VELKARO" compile "$work/keep.pas" --units ../project \
    -o "$work/../$(basename "$work")/keep.pas"
expect 1 "is the source file \.\./project/Helpers.pas" "$VELKARO" compile "$work/keep.pas" \
    --units ../project -o "$work/project/Helpers.pas"
[ "$(cat "$work/keep.pas")" = "$before" ] || fail "the movie was written over keep.pas"
grep -q "^unit Helpers" ../project/Helpers.pas || fail "the movie was written over Helpers.pas"

# A long movie is compressed on several threads, or on the number given: the same bytes.
python3 "$HERE/gen/bigprog.py" routines 150000 >"$work/long.pas"
expect 0 "" "$VELKARO" compile "$work/long.pas" -o "$work/long-threads.swf"
expect 0 "" "$VELKARO" compile "$work/long.pas" -o "$work/long-one.swf" --threads 1
cmp -s "$work/long-threads.swf" "$work/long-one.swf" || fail "--threads 1 changed the movie"
expect 2 "--threads needs a positive number" "$VELKARO" compile "$work/long.pas" --threads 0
expect 2 "unknown option --threads" "$VELKARO" check "$work/long.pas" --threads 2

expect 2 "usage:" "$VELKARO"
expect 2 "usage:" "$VELKARO" frobnicate x.pas
expect 2 "usage:" "$VELKARO" check
expect 2 "unknown option" "$VELKARO" check game.pas --fast
# An empty value names nothing: refused, not taken as no option (which wrote beside the source).
rm -f "$work/project/game.swf"
expect 2 "-o needs a value" "$VELKARO" compile "$work/project/game.pas" -o '' --units "$work/project/lib"
expect 2 "--units needs a value" "$VELKARO" check "$work/project/game.pas" --units ''
[ ! -e "$work/project/game.swf" ] || fail "compile -o '' wrote a movie"
# A source read from a pipe cannot be read again for its line: the error and its note only.
out=$("$VELKARO" check <(printf 'program P;\nbegin\n  Frob;\nend.\n') 2>&1)
[ "$(wc -l <<<"$out")" = 2 ] && grep -q ':3:3: error: Unexpected token Frob' <<<"$out" ||
    fail "the error of a source from a pipe: $out"
# The screenshot's folder must exist, as the movie's must: nothing is made, nothing compiled.
expect 1 "note: $work/no/shot.png: the folder $work/no does not exist" \
    "$VELKARO" run "$work/project/game.pas" --units "$work/project/lib" --screenshot "$work/no/shot.png"
[ ! -e "$work/no" ] && [ ! -e "$work/project/game.swf" ] || fail "run made the screenshot's folder or compiled"
expect 0 "usage:" "$VELKARO" --help
expect 0 "stops early once it has" "$VELKARO" --help
expect 0 "velkaro compile FILE.pas .*\[--threads N\]" "$VELKARO" --help
expect 0 "^velkaro [0-9]" "$VELKARO" --version

if [ $failures = 0 ]; then echo "cli: all passed"; else exit 1; fi
