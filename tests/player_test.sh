#!/usr/bin/env bash
# The player's own tests (node's test runner), run by ctest with the velkaro binary as $1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../player"
if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node --test test/*.test.js
