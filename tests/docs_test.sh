#!/usr/bin/env bash
# Every example of the language reference and of the README compiled and played, its traces
# (or its error and notes) compared with what the document shows. Run by ctest with the velkaro binary as $1.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec python3 "$here/gen/check_docs.py" "$1" "$here/../docs/language.md" "$here/../README.md"
