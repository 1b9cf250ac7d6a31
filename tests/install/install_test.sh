#!/bin/bash
# cmake --install into a temporary prefix, the installed tree then moved to another folder, and
# every check of check_tree.sh run from there.
#   install_test.sh BUILD VERSION
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=$(cmake --install "$build" --prefix "$work/prefix" 2>&1) || { echo "FAIL: cmake --install: $out"; exit 1; }
mv "$work/prefix" "$work/moved"
if bash "$here/check_tree.sh" "$work/moved" "$build" "$version"; then
    echo "install: all passed"
else
    exit 1
fi
