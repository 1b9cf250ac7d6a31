#!/bin/bash
# Runs every fuzz target of a fuzz build over its seeds: tests/fuzz/NAME/ (inputs that once failed
# are kept there), build/seeds-NAME/ when made, and for the compile targets the test programs and
# an example; with the dictionary tests/fuzz/NAME.dict (the compile targets share one).
#   run.sh BUILD time SECONDS         each target for SECONDS in one process (make fuzz)
#   run.sh BUILD runs COUNT JOBS      each target for COUNT executions in all, JOBS processes at a
#                                     time, going on past failures (make fuzz-long); the slow
#                                     ones run FUZZ_SLOW_TIME seconds (300) instead: compile_fuzz
#                                     reads the run-time units from disk for every input
#                                     (compile_fast_fuzz is its fast form), deflate_fuzz
#                                     compresses each input with zlib at level 9 as well, some
#                                     spread to 64 KiB and more
# Failing inputs are kept as BUILD/crash-*, timeout-*, oom-* or leak-*; the exit status is 1 when
# there is one. The targets that write files per input (the assets and the settings file) write
# them in memory, in /dev/shm, where there is one: a disk's syncs would take most of their time.
set -u
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
build=$1 mode=$2 amount=$3 jobs=${4:-1}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
failed=0
for f in "$build"/*_fuzz; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus=$build/corpus-$name
    mkdir -p "$corpus"
    seeds=""
    [ -d "$root/tests/fuzz/$name" ] && seeds="$root/tests/fuzz/$name"
    [ -d "$build/seeds-$name" ] && seeds="$seeds $build/seeds-$name"
    dict=$root/tests/fuzz/$name.dict
    case $name in compile_*)
        seeds="$seeds $root/tests/programs $root/examples/hello"
        dict=$root/tests/fuzz/compile_fuzz.dict ;;
    esac
    flags=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "-artifact_prefix=$build/")
    [ -f "$dict" ] && flags+=("-dict=$dict")
    log=$build/$name.log
    before=$(ls "$build" | grep -cE '^(crash|timeout|oom|leak|slow-unit)-')
    if [ "$mode" = time ]; then
        echo "== $name for $amount s"
        "$f" -max_total_time="$amount" "${flags[@]}" "$corpus" $seeds 2>"$log" ||
            { tail -50 "$log"; echo "$name failed: input kept as $build/crash-*"; exit 1; }
        grep -E 'stat::number_of_executed_units|Done' "$log" | tail -2
        continue
    fi
    limit=(-runs="$amount")
    case $name in compile_fuzz | deflate_fuzz) limit=(-max_total_time="${FUZZ_SLOW_TIME:-300}") ;; esac
    echo "== $name: ${limit[0]#-} in $jobs processes"
    start=$(date +%s)
    "$f" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "${limit[@]}" \
        "${flags[@]}" "$corpus" $seeds >"$log" 2>&1
    after=$(ls "$build" | grep -cE '^(crash|timeout|oom|leak|slow-unit)-')
    last=$(grep -E '^#[0-9]+: ' "$log" | tail -1)
    echo "$name: ${last%% cov:*} executions in $(($(date +%s) - start)) s," \
        "$((after - before)) failing inputs (oom/timeout/crash: ${last#*crash: })"
    [ "$after" = "$before" ] || failed=1
done
[ $failed = 0 ] || { echo "failing inputs kept in $build:"; ls "$build" | grep -E '^(crash|timeout|oom|leak)-'; }
exit $failed
