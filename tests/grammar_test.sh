#!/usr/bin/env bash
# Programs built from the language's productions, valid and with one mutation each (a fixed range
# of seeds): compiled, verified and played. Run by ctest with the velkaro binary as $1; more
# arguments go to the generator, e.g. `tests/grammar_test.sh build/velkaro --count 5000 --seed 1000`.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
velkaro=$1
shift
if [ $# = 0 ]; then set -- --count 120 --seed 1; fi
exec python3 "$here/gen/grammar.py" "$velkaro" "$@"
