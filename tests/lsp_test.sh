#!/bin/bash
# velkaro lsp over its framed JSON-RPC: every method, positions in UTF-16, malformed input,
# shutdown and a client that goes (tests/lsp/protocol_test.py). Run by ctest with the velkaro
# binary as $1.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec timeout 300 python3 "$here/lsp/protocol_test.py" "$1"
