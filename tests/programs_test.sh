#!/usr/bin/env bash
# Every program in tests/programs/ compiled, verified and played; its traces (or its compile
# error) compared with the expected ones beside it. Run by ctest with the velkaro binary as $1.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec python3 "$here/gen/check_programs.py" "$1" "$here/programs"
