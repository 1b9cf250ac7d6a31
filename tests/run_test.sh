#!/bin/bash
# `velkaro run` as a user meets it: --ms plays that long however quiet the movie is, without it
# the movie stops once quiet; -o puts the movie elsewhere; the player's warnings about its own
# fonts are not printed. Run by ctest with the velkaro binary as $1 (plays in Chromium).
set -u
VELKARO=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Traces at once, then again after 20 frames (one second at 20 frames a second).
mkdir -p "$work/src" "$work/out"
cat >"$work/src/late.pas" <<'PAS'
program Late;
{$FRAME_RATE 20}
uses Flash;
type
  TTicker = class(TMovieClip)
    frames: Integer;
    procedure Start;
    procedure Tick;
  end;
var ticker: TTicker;
procedure TTicker.Start;
begin
  frames := 0;
  onEnterFrame := Tick;
end;
procedure TTicker.Tick;
begin
  frames := frames + 1;
  if frames = 20 then trace('one second');
end;
begin
  trace('start');
  ticker := TTicker.Create(nil, 'ticker', 1);
  ticker.Start;
end.
PAS

out=$("$VELKARO" run "$work/src/late.pas" --ms 2500 -o "$work/out/late.swf" --screenshot "$work/shot.png" 2>&1)
status=$?
[ $status = 0 ] || fail "run --ms 2500 exited $status: $out"
[ "$out" = "$(printf 'start\none second')" ] || fail "run --ms 2500 printed: $out"
[ -s "$work/out/late.swf" ] || fail "run -o did not write out/late.swf"
[ -e "$work/src/late.swf" ] && fail "run -o also wrote a movie beside the source"
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "no PNG screenshot after the movie played"

# Without --ms the movie stops half a second after its last trace, before the second one.
out=$("$VELKARO" run "$work/out/late.swf" 2>&1)
[ "$out" = start ] || fail "run without --ms printed: $out"

cat >"$work/src/label.pas" <<'PAS'
program Label;
uses Flash, FlashText;
var t: TTextField;
begin
  t := TTextField.Create(nil, 'label', 1, 10, 10, 200, 30);
  t.text := 'Hello';
  trace('made');
end.
PAS
out=$("$VELKARO" run "$work/src/label.pas" --ms 300 2>"$work/err")
[ "$out" = made ] || fail "label.pas printed: $out"
[ -s "$work/err" ] && fail "label.pas printed on stderr: $(cat "$work/err")"

out=$("$VELKARO" run "$work/out/late.swf" -o "$work/other.swf" 2>&1)
[ $? = 2 ] || fail "run MOVIE.swf -o OUT.swf is not a usage error: $out"

# --checks: a warning of a run-time check makes the exit status 1; its lines are printed as
# they come, among the movie's own; a movie without warnings exits 0 and prints the same as
# without the checks.
cat >"$work/src/unset.pas" <<'PAS'
program Unset;
var n, i: Integer;
begin
  for i := 1 to 3 do
    trace(IntToStr(n));
  n := 1;
  trace(IntToStr(n));
end.
PAS
out=$("$VELKARO" run --checks "$work/src/unset.pas" 2>&1)
status=$?
[ $status = 1 ] || fail "run --checks with a warning exited $status: $out"
[ "$out" = "$(printf '%s\n' "$work/src/unset.pas:5:20: warning: n is undefined" undefined undefined undefined 1)" ] ||
    fail "run --checks printed: $out"
out=$("$VELKARO" run --checks "$work/src/late.pas" --ms 1500 -o "$work/out/checked.swf" 2>&1)
status=$?
[ $status = 0 ] || fail "run --checks without a warning exited $status: $out"
[ "$out" = "$(printf 'start\none second')" ] || fail "run --checks of late.pas printed: $out"
out=$("$VELKARO" run "$work/src/unset.pas" 2>&1)
[ $? = 0 ] || fail "run without --checks exited $?: $out"

# Without Node.js or Chromium on the PATH, one line names the package to install; exit 2.
mkdir -p "$work/nodeonly"
ln -s "$(command -v node)" "$work/nodeonly/node"
for case in "/nonexistent:nodejs" "$work/nodeonly:chromium"; do
    out=$(env -u CHROMIUM PATH="${case%:*}" "$VELKARO" run "$work/out/late.swf" 2>&1)
    status=$?
    [ $status = 2 ] || fail "run with PATH=${case%:*} exited $status: $out"
    [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] && [[ "$out" == *"install the package ${case##*:}" ]] ||
        fail "run with PATH=${case%:*} printed: $out"
done

if [ $failures = 0 ]; then echo "run: all passed"; else exit 1; fi
