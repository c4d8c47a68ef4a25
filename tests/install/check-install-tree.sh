#!/bin/sh
# Installs the build into a temporary prefix and checks the tree: the program runs, the
# desktop entry validates, the AppStream metadata is there, the man page (compressed)
# renders without warnings and names the licence, the README, the copyright file and the
# changelog are there, and each icon PNG has its size and only the 32-pixel icon's
# colours, block by block.
# Skipped (77) when desktop-file-validate, man or ImageMagick is missing.
#   check-install-tree.sh BUILD_DIR
build=$1
for tool in desktop-file-validate man /usr/bin/convert /usr/bin/compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (tools/setup-deps.sh)"; exit 77; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log"; echo "FAIL: cmake --install failed"; exit 1; }

[ -x "$prefix/bin/horlogix" ] || fail "bin/horlogix is not an executable"
"$prefix/bin/horlogix" --version | grep -q '^horlogix [0-9]' || fail "installed horlogix --version does not answer"

entry=$prefix/share/applications/horlogix.desktop
if [ -f "$entry" ]; then
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop entry does not validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate complains: $out"
  grep -qx 'Exec=horlogix' "$entry" || fail "desktop entry does not run horlogix"
  grep -qx 'Icon=horlogix' "$entry" || fail "desktop entry does not name the horlogix icon"
else
  fail "share/applications/horlogix.desktop missing"
fi

cmp -s "$prefix/share/metainfo/horlogix.metainfo.xml" "$(dirname "$0")/../../dist/horlogix.metainfo.xml" ||
  fail "share/metainfo/horlogix.metainfo.xml missing or not dist/'s"

page=$prefix/share/man/man1/horlogix.1.gz
if [ -f "$page" ]; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$prefix/page.txt")
  [ -z "$warnings" ] || fail "man page warnings: $warnings"
  grep -q 'SIGTERM' "$prefix/page.txt" || fail "man page does not say how to quit"
  grep -q 'MIT' "$prefix/page.txt" || fail "man page does not name the licence"
else
  fail "share/man/man1/horlogix.1.gz missing"
fi

doc=$prefix/share/doc/horlogix
cmp -s "$doc/README.md" "$(dirname "$0")/../../README.md" ||
  fail "share/doc/horlogix/README.md missing or not the checkout's README"
grep -qx 'License: MIT' "$doc/copyright" 2>/dev/null || fail "share/doc/horlogix/copyright missing or without 'License: MIT'"
gzip -dc "$doc/changelog.gz" 2>/dev/null | head -1 | grep -q "^horlogix ($("$prefix/bin/horlogix" --version | sed -n '1s/^horlogix //p'))" ||
  fail "share/doc/horlogix/changelog.gz missing or its newest entry is not the program's version"

icons=$prefix/share/icons/hicolor
base=$icons/32x32/apps/horlogix.png
for size in 32 48 64 128; do
  png=$icons/${size}x${size}/apps/horlogix.png
  [ -f "$png" ] || { fail "${size}x${size}/apps/horlogix.png missing"; continue; }
  got=$(/usr/bin/convert "$png" -format '%wx%h' info: 2>&1)
  [ "$got" = "${size}x${size}" ] || fail "$png is $got, expected ${size}x${size}"
  # Scaling without smoothing adds no colour ...
  colours=$(/usr/bin/convert "$png" -unique-colors -format '%w' info:)
  [ "$colours" = "$(/usr/bin/convert "$base" -unique-colors -format '%w' info:)" ] ||
    fail "$png has $colours colours, not the icon's own: it was smoothed"
done
# ... and a whole multiple sampled back down is the icon itself.
for size in 64 128; do
  diff=$(/usr/bin/convert "$icons/${size}x${size}/apps/horlogix.png" -sample 32x32 png:- |
         /usr/bin/compare -metric AE - "$base" null: 2>&1)
  [ "$diff" = 0 ] || fail "${size}x${size} sampled down differs from the 32-pixel icon in $diff pixels"
done

[ "$failures" -eq 0 ] && echo "installed tree complete"
[ "$failures" -eq 0 ]
