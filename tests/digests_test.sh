#!/usr/bin/env bash
# Every movie of the digest set compared byte for byte (by SHA-256) with tests/digests.txt.
# Run by ctest with the velkaro binary as $1; `make digests` writes the list anew.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec python3 "$here/gen/digests.py" "$1"
