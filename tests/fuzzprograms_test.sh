#!/usr/bin/env bash
# Random programs (a fixed range of seeds) compiled by velkaro and played, compared line by line
# with the same programs compiled by Free Pascal. Run by ctest with the velkaro binary as $1;
# more arguments go to the fuzzer, e.g. `tests/fuzzprograms_test.sh build/velkaro --count 500
# --seed 1000` for a long run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
velkaro=$1
shift
if [ $# = 0 ]; then set -- --count 120 --seed 1; fi
exec python3 "$here/gen/fuzz.py" "$velkaro" "$@"
