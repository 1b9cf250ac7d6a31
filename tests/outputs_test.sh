#!/bin/bash
# What each command that writes a file does to a target that is not a plain new file: one table of
# targets, each tried through `compile -o`, `run -o` and `html` (there the target is the page,
# index.html, in a folder velkaro html wrote before). A device or a FIFO is written in place, a
# link is followed and stays, a read-only file or folder is refused and left as it was, and the
# target's kind, content and permission bits afterwards are checked. Run by ctest with the velkaro
# binary as $1 (`run` plays in Chromium).
#
# As root the devices are made with mknod in the test's folder (of the kinds of /dev/null and
# /dev/full), so that a fault that replaced a device cannot replace the machine's own; without
# root they are links to /dev/null and /dev/full, which only root could replace.
set -u
VELKARO=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$work"
printf "program Out;\nbegin\n  trace('out ok');\nend.\n" >out.pas
"$VELKARO" compile out.pas -o expected.swf || fail "the reference compile failed"
mkdir reference && "$VELKARO" html out.pas -o reference/site >/dev/null ||
    fail "the reference html failed"

# name | exit status | message pattern (for a failure)
table='
device|0|
/dev/full|1|no space left on the device
FIFO|0|
link to a file|0|
link to a missing file|0|
link loop|1|too many symbolic links
read-only file|1|: permission denied$
file in a read-only folder|1|permission denied in the folder
file with its own mode|0|
folder|1|it is a folder
'

# make_target NAME PATH: makes the target of the row at PATH.
make_target() {
    local path=$2
    case $1 in
    device) mknod "$path" c 1 3 2>/dev/null || ln -s /dev/null "$path" ;;
    /dev/full) mknod "$path" c 1 7 2>/dev/null || ln -s /dev/full "$path" ;;
    FIFO) mkfifo "$path" ;;
    "link to a file") printf old >"$path.real" && chmod 640 "$path.real" && ln -s "$(basename "$path").real" "$path" ;;
    "link to a missing file") ln -s "$(basename "$path").new" "$path" ;;
    "link loop") ln -s "$(basename "$path").b" "$path" && ln -s "$(basename "$path")" "$path.b" ;;
    "read-only file") printf old >"$path" && chmod 444 "$path" ;;
    "file in a read-only folder") printf old >"$path" && chmod 555 "$(dirname "$path")" ;;
    "file with its own mode") printf old >"$path" && chmod 600 "$path" ;;
    folder) mkdir "$path" ;;
    esac
}

# check_target NAME PATH EXPECTED: what the target is after the write ($label names the case).
check_target() {
    local path=$2 expected=$3
    case $1 in
    device | /dev/full)
        [ -c "$path" ] || fail "$label: no longer a character device" ;;
    FIFO)
        [ -p "$path" ] || fail "$label: no longer a FIFO"
        cmp -s "$path.got" "$expected" || fail "$label: the reader did not get the whole file" ;;
    "link to a file")
        [ -L "$path" ] || fail "$label: the link was replaced"
        cmp -s "$path.real" "$expected" || fail "$label: the file the link names was not written"
        [ "$(stat -c %a "$path.real")" = 640 ] || fail "$label: mode is $(stat -c %a "$path.real")" ;;
    "link to a missing file")
        [ -L "$path" ] || fail "$label: the link was replaced"
        cmp -s "$path.new" "$expected" || fail "$label: the file the link names was not made" ;;
    "link loop")
        [ -L "$path" ] && [ -L "$path.b" ] || fail "$label: a link of the loop was replaced" ;;
    "read-only file")
        printf old | cmp -s - "$path" || fail "$label: the file was changed"
        [ "$(stat -c %a "$path")" = 444 ] || fail "$label: mode is $(stat -c %a "$path")" ;;
    "file in a read-only folder")
        printf old | cmp -s - "$path" || fail "$label: the file was changed"
        [ "$(ls -A "$(dirname "$path")" | grep -vc '^\.velkaro-html$')" = 1 ] ||
            fail "$label: something was left in the folder: $(ls -A "$(dirname "$path")")" ;;
    "file with its own mode")
        cmp -s "$path" "$expected" || fail "$label: the file was not written"
        [ "$(stat -c %a "$path")" = 600 ] || fail "$label: mode is $(stat -c %a "$path")" ;;
    folder)
        [ -d "$path" ] || fail "$label: the folder was replaced" ;;
    esac
}

row=0
for writer in compile run html; do
    while IFS='|' read -r name status pattern; do
        [ -n "$name" ] || continue
        row=$((row + 1))
        folder=$work/row$row
        mkdir "$folder"
        if [ "$writer" = html ]; then
            : >"$folder/.velkaro-html" # written by velkaro html before
            path=$folder/index.html expected=$work/reference/site/index.html
        else
            path=$folder/movie.swf expected=$work/expected.swf
        fi
        make_target "$name" "$path"
        [ "$name" = FIFO ] && { timeout 20 cat "$path" >"$path.got" & }
        case $writer in
        compile) out=$("$VELKARO" compile out.pas -o "$path" 2>&1) ;;
        run) out=$("$VELKARO" run out.pas -o "$path" 2>&1) ;;
        html) out=$("$VELKARO" html out.pas -o "$folder" 2>&1) ;;
        esac
        got=$?
        [ "$name" = FIFO ] && wait
        label="$writer onto a $name"
        [ "$got" = "$status" ] || fail "$label exited $got, expected $status: $out"
        if [ -n "$pattern" ]; then
            grep -qE -- "$pattern" <<<"$out" || fail "$label: output does not match '$pattern': $out"
        elif [ "$writer" = run ]; then
            grep -qx 'out ok' <<<"$out" || fail "$label: the movie did not play: $out"
        fi
        check_target "$name" "$path" "$expected"
        chmod -R u+w "$folder"
    done <<<"$table"
done

if [ $failures = 0 ]; then echo "outputs: all passed"; else exit 1; fi
