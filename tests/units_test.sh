#!/usr/bin/env bash
# Every Flash name the run-time units declare, looked up in the player by a generated program
# per unit (tests/gen/unit_proof.py). Run by ctest with the velkaro binary as $1.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec python3 "$here/gen/unit_proof.py" "$1"
