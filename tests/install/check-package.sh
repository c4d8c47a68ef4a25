#!/bin/sh
# Builds the Debian package into a temporary directory and checks it:
# - its Depends: the libraries dpkg-shlibdeps finds in the program (libc, X11...) and the
#   three it cannot see because the program opens them at run time (libsndfile,
#   libasound, fontconfig). Without them, an install on a system lacking them would be a
#   clock without sound, or without figures on a first start.
# - lintian: no error and no warning, except the tags listed with their reason in
#   lintian-allowed.txt next to this script.
# Skipped (77) when dpkg-deb, dpkg-shlibdeps or lintian is missing.
#   check-package.sh BUILD_DIR
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (tools/setup-deps.sh)"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; echo "FAIL: cpack -G DEB failed"; exit 1; }
package=$(ls "$out"/*.deb 2>/dev/null | head -1)
[ -n "$package" ] || { cat "$out/cpack.log"; echo "FAIL: cpack made no .deb"; exit 1; }
failures=0

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for wanted in 'libfontconfig1 (>= 2.13)' 'libsndfile1 (>= 1.0.20)' 'libasound2 (>= 1.0.16)' 'libc6 (>=' 'libx11-6' 'libstdc++6 (>='; do
  case ", $depends," in
    *", $wanted"*) ;;
    *) echo "FAIL: Depends lacks $wanted"; failures=$((failures + 1)) ;;
  esac
done

# lintian prints "X: package: tag details"; E and W are errors and warnings.
allowed=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/lintian-allowed.txt" | awk '{print $1}')
# Its exit status is 1 for errors it found, 2 when it could not check the package.
TMPDIR=$out lintian --no-cfg --display-level '>=warning' "$package" >"$out/lintian.txt" 2>"$out/lintian.err"
lintian_status=$?
if [ "$lintian_status" -gt 1 ] || grep -v 'running with root privileges' "$out/lintian.err" | grep -q .; then
  echo "FAIL: lintian did not run (status $lintian_status): $(cat "$out/lintian.err")"
  failures=$((failures + 1))
fi
while IFS= read -r line; do
  case $line in
    E:*|W:*) ;;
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
