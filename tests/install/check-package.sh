#!/bin/sh
# Builds the Debian package as tools/package.sh makes it (its own build tree below
# BUILD_DIR, with Debian's hardening flags) into a temporary directory and checks it:
# - its Depends: the libraries dpkg-shlibdeps finds in the program (libc, X11...) and the
#   four it cannot see because the program opens them at run time (libsndfile,
#   libasound, fontconfig, FreeType). Without them, an install on a system lacking them would be a
#   clock without sound, or without figures on a first start.
# - the program it holds runs (--version), unpacked.
# - lintian: no error, no warning and no information tag (the hardening tags among
#   them), except the tags listed with their reason in lintian-allowed.txt next to this
#   script.
# Skipped (77) when dpkg-deb, dpkg-shlibdeps, dpkg-buildflags or lintian is missing.
#   check-package.sh BUILD_DIR
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (tools/setup-deps.sh)"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
BUILD_DIR=$build PACKAGE_OUT=$out JOBS=${JOBS:-6} bash "$here/../../tools/package.sh" >"$out/package.log" 2>&1 ||
  { cat "$out/package.log"; echo "FAIL: tools/package.sh did not make the package"; exit 1; }
package=$(ls "$out"/*.deb 2>/dev/null | head -1)
[ -n "$package" ] || { cat "$out/package.log"; echo "FAIL: tools/package.sh made no .deb"; exit 1; }
failures=0

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for wanted in 'libfontconfig1 (>= 2.13)' 'libfreetype6 (>= 2.2.1)' 'libsndfile1 (>= 1.0.20)' 'libasound2 (>= 1.0.16)' 'libc6 (>=' 'libx11-6' 'libstdc++6 (>='; do
  case ", $depends," in
    *", $wanted"*) ;;
    *) echo "FAIL: Depends lacks $wanted"; failures=$((failures + 1)) ;;
  esac
done

mkdir "$out/unpacked"
dpkg-deb -x "$package" "$out/unpacked"
"$out/unpacked/usr/bin/horlogix" --version | grep -q '^horlogix [0-9]' ||
  { echo "FAIL: the packaged usr/bin/horlogix does not run: $("$out/unpacked/usr/bin/horlogix" --version 2>&1)"; failures=$((failures + 1)); }

# lintian prints "X: package: tag details"; E, W and I are errors, warnings and
# information tags.
allowed=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/lintian-allowed.txt" | awk '{print $1}')
# Its exit status is 1 for errors it found, 2 when it could not check the package.
TMPDIR=$out lintian --no-cfg --display-level '>=info' "$package" >"$out/lintian.txt" 2>"$out/lintian.err"
lintian_status=$?
if [ "$lintian_status" -gt 1 ] || grep -v 'running with root privileges' "$out/lintian.err" | grep -q .; then
  echo "FAIL: lintian did not run (status $lintian_status): $(cat "$out/lintian.err")"
  failures=$((failures + 1))
fi
while IFS= read -r line; do
  case $line in
    E:*|W:*|I:*) ;;
    *) continue ;;
  esac
  tag=$(echo "$line" | awk '{print $3}')
  if printf '%s\n' "$allowed" | grep -qxF "$tag"; then
    echo "allowed: $line"
  else
    echo "FAIL: lintian: $line"
    failures=$((failures + 1))
  fi
done <"$out/lintian.txt"
[ "$failures" -eq 0 ] && echo "package clean: $(basename "$package")"
[ "$failures" -eq 0 ]
