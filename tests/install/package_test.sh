#!/bin/bash
# The Debian package that make package builds: its control fields and files, lintian (no errors;
# its warnings are printed), and every check of check_tree.sh run from the package unpacked with
# dpkg-deb -x into a temporary root.
#   package_test.sh BUILD VERSION
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (make package-deps installs it)"; exit 1; }
done

out=$(cd "$build" && cpack -G DEB -B "$work/package" 2>&1) || { echo "FAIL: cpack: $out"; exit 1; }
deb=$work/package/velkaro_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb: $out"; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = velkaro ] || fail "the package is not called velkaro"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in nodejs chromium libqt6webenginewidgets6 libqt6widgets6 libqscintilla2-qt6; do
    grep -q "\b$dependency" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/velkaro ./usr/bin/velkaro-ide ./usr/bin/velkaro-player \
         ./usr/share/velkaro/units/Flash.pas ./usr/share/velkaro/player/play.js \
         ./usr/share/velkaro/player/node_modules/@ruffle-rs/ruffle/ruffle.js \
         ./usr/share/velkaro/player/node_modules/playwright-core/package.json \
         ./usr/share/applications/velkaro-ide.desktop \
         ./usr/share/icons/hicolor/scalable/apps/velkaro-ide.svg \
         ./usr/share/metainfo/org.velkaro.velkaro.metainfo.xml ./usr/share/man/man1/velkaro.1.gz \
         ./usr/share/doc/velkaro/copyright ./usr/share/doc/velkaro/changelog.gz \
         ./usr/share/doc/velkaro/npm/@ruffle-rs/ruffle/LICENSE_MIT \
         ./usr/share/doc/velkaro/npm/@ruffle-rs/ruffle/LICENSE_APACHE \
         ./usr/share/doc/velkaro/npm/playwright-core/LICENSE \
         ./usr/share/doc/velkaro/npm/playwright-core/NOTICE; do
    grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
grep -q "/player/test/" <<<"$files" && fail "the package holds the player's tests"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1
grep -v '^running with root privileges' "$work/lintian.out"
grep -q '^E:' "$work/lintian.out" && fail "lintian found errors"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
bash "$here/check_tree.sh" "$work/root/usr" "$build" "$version" || failures=$((failures + 1))

if [ $failures = 0 ]; then echo "package: all passed"; else exit 1; fi
