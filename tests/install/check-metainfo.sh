#!/bin/sh
# The AppStream metadata: valid for appstreamcli without the network, and in step with
# the rest of the tree: its newest release is the project's version and CHANGELOG.md's
# newest release (same date), it launches the desktop entry that is installed, and its
# screenshot is one of the README's pictures.
# Skipped (77) when appstreamcli is missing.
#   check-metainfo.sh SOURCE_DIR VERSION
top=$1
version=$2
metainfo=$top/dist/horlogix.metainfo.xml
command -v appstreamcli >/dev/null 2>&1 || { echo "skipped: appstreamcli is not installed (package appstream; tools/setup-deps.sh)"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) ||
  fail "appstreamcli validate --no-net rejects $metainfo: $out"
# Pedantic remarks do not fail validation; any remark at all is a fault here.
echo "$out" | grep -qE '^[EWIP]: ' && fail "appstreamcli remarks on $metainfo: $out"

release=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo" | head -1)
newest=$(sed -n 's/^## \([^ ]*\) (\([0-9-]*\))$/\1 \2/p' "$top/CHANGELOG.md" | head -1)
[ "${release%% *}" = "$version" ] ||
  fail "the newest release in $metainfo is '${release%% *}', the project's version is $version"
[ "$release" = "$newest" ] ||
  fail "the newest release in $metainfo is '$release', in CHANGELOG.md '$newest'"

launchable=$(sed -n 's/.*<launchable type="desktop-id">\(.*\)<\/launchable>.*/\1/p' "$metainfo")
[ -n "$launchable" ] && [ -f "$top/dist/$launchable" ] ||
  fail "the launchable '$launchable' is not a desktop entry in dist/"

shot=$(sed -n 's/.*<image>\(.*\)<\/image>.*/\1/p' "$metainfo" | head -1)
picture=${shot#https://*/}
[ -f "$top/$picture" ] || fail "the screenshot $shot is no picture in the tree ($picture)"
grep -qF "]($picture)" "$top/README.md" || fail "the screenshot $picture is not one of the README's pictures"

[ "$failures" -eq 0 ] && echo "metainfo valid and in step: release $release, launches $launchable, shows $picture"
[ "$failures" -eq 0 ]
