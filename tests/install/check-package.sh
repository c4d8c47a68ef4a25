#!/bin/sh
# Builds the Debian package into a temporary directory and checks its Depends: the
# libraries dpkg-shlibdeps finds in the program (libc, X11...) and the three it cannot
# see because the program opens them at run time (libsndfile, libasound, fontconfig).
# Without them, an install on a system lacking them would be a clock without sound, or
# without figures on a first start.
# Skipped (77) when dpkg-deb or dpkg-shlibdeps is missing.
#   check-package-depends.sh BUILD_DIR
build=$1
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; echo "FAIL: cpack -G DEB failed"; exit 1; }
package=$(ls "$out"/*.deb 2>/dev/null | head -1)
[ -n "$package" ] || { cat "$out/cpack.log"; echo "FAIL: cpack made no .deb"; exit 1; }
depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
failures=0
for wanted in 'libfontconfig1 (>= 2.13)' 'libsndfile1 (>= 1.0.20)' 'libasound2 (>= 1.0.16)' 'libc6 (>=' 'libx11-6' 'libstdc++6 (>='; do
  case ", $depends," in
    *", $wanted"*) ;;
    *) echo "FAIL: Depends lacks $wanted"; failures=$((failures + 1)) ;;
  esac
done
[ "$failures" -eq 0 ]
