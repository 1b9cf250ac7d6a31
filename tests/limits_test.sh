#!/bin/bash
# Input without bounds: sources and movies are read up to 256 MiB and refused past it (a regular
# file by its size, before reading; a stream once it goes past), a source with a NUL byte is not
# text, running out of memory ends the command with a message, and an error in a line of a
# megabyte prints the part of the line around the caret. Run by ctest with the velkaro binary as $1.
set -u
VELKARO=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
limit=$((256 * 1024 * 1024))
program='program P; begin end.'

expect() { # expect STATUS "STDOUT+STDERR pattern" command...
    local status=$1 pattern=$2
    shift 2
    "$@" >"$work/out" 2>&1
    local got=$? out
    out=$(head -c 4000 "$work/out")
    [ "$got" = "$status" ] || fail "$* exited $got, expected $status: $out"
    if [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<<"$out"; then
        fail "$*: output does not match '$pattern': $out"
    fi
}

blanks() { head -c "$1" /dev/zero | tr '\0' ' '; }

cd "$work"
# Devices that never end, or hold no text.
expect 1 "note: /dev/zero: it is not a text file$" "$VELKARO" check /dev/zero
# (Random bytes hold a NUL or a Ctrl-Z, which ends a text, within a few hundred bytes.)
expect 1 "^/dev/urandom:[0-9]+:[0-9]+: error: |note: /dev/urandom: it is not a text file$" \
    "$VELKARO" check /dev/urandom
printf 'program P;\nbegin\0\nend.\n' >nul.pas
expect 1 "^velkaro: note: nul.pas: it is not a text file$" "$VELKARO" compile nul.pas
[ -e nul.swf ] && fail "a source with a NUL byte made a movie"
expect 1 "note: /dev/zero: it is larger than 256 MiB$" "$VELKARO" dump /dev/zero

# A stream of text: exactly the limit is read, one byte more is refused.
expect 0 "" "$VELKARO" check <(blanks $((limit - ${#program})); printf %s "$program")
expect 1 "it is larger than 256 MiB$" "$VELKARO" check <(blanks $((limit + 1 - ${#program})); printf %s "$program")

# Regular files: one of the limit's size is read, one byte more is refused without reading it.
# (Ctrl-Z ends a source's text; the sparse rest of the file is never read.)
for size in $limit $((limit + 1)); do
    printf '%s\032' "$program" >"sized$size.pas"
    truncate -s $size "sized$size.pas"
done
expect 0 "" "$VELKARO" check "sized$limit.pas"
expect 1 "^velkaro: note: sized$((limit + 1)).pas: it is larger than 256 MiB$" \
    "$VELKARO" check "sized$((limit + 1)).pas"
printf 'FWS\010' >huge.swf
truncate -s 3G huge.swf
expect 1 "^velkaro: note: huge.swf: it is larger than 256 MiB$" "$VELKARO" dump huge.swf
expect 1 "^velkaro: note: huge.swf: it is larger than 256 MiB$" "$VELKARO" run huge.swf

# Out of memory: a movie of 200 MiB dumped in 400 MB of address space. (Not under the address
# sanitizer, which needs far more address space than that to start at all.)
if grep -qa __asan_init "$VELKARO"; then
    echo "skipped the out-of-memory case: $VELKARO is built with the address sanitizer"
else
    python3 -c "import struct; open('big.swf', 'wb').write(b'FWS\x08' + struct.pack('<I', 200 << 20))"
    truncate -s 200M big.swf
    expect 1 "^velkaro: error: out of memory$" bash -c "ulimit -v 400000; exec \"$VELKARO\" dump big.swf"
fi

# A megabyte of blanks around an unknown word: the line shown is cut around it.
{
    printf 'program Long;\nbegin\n'
    blanks 500000
    printf 'nowhere'
    blanks 500000
    printf ';\nend.\n'
} >long.pas
out=$("$VELKARO" check long.pas 2>&1)
[ ${#out} -lt 1000 ] || fail "the error of a long line printed ${#out} characters"
line=$(sed -n 2p <<<"$out")
caret=$(sed -n 3p <<<"$out")
[[ $line == "  ..."*"nowhere"*"..." ]] || fail "the long line is shown as: $line"
prefix=${line%%nowhere*}
[ "${#caret}" = $((${#prefix} + 1)) ] && [ "${caret: -1}" = "^" ] ||
    fail "the caret is not under the word: '$line' / '$caret'"

if [ $failures = 0 ]; then echo "limits: all passed"; else exit 1; fi
