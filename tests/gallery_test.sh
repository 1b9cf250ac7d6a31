#!/usr/bin/env bash
# The examples played in the headless player, their screenshots checked (tests/gen/gallery.py).
# Run by ctest with the velkaro binary as $1.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec python3 "$here/gen/gallery.py" "$1"
