#!/bin/bash
# A real client against velkaro lsp: Debian's Neovim, headless, with its built-in LSP client
# (tests/lsp/neovim_test.lua). Run by ctest with the velkaro binary as $1.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/game.pas" <<'PAS'
program Game;
uses Flash;
var
  clip: TMovieClip;
  count: Integer;
begin
  clip := TMovieClip.Create(nil, 'c', 1);
  count := 1;
end.
PAS
# Neovim keeps its state and log under these; none of the user's configuration is read.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export XDG_CACHE_HOME="$work/cache"
export VELKARO PROGRAM
VELKARO=$(realpath "$1")
PROGRAM="$work/game.pas"
timeout 120 nvim --headless -u NONE -i NONE --noplugin -n \
    -c "luafile $here/lsp/neovim_test.lua"
