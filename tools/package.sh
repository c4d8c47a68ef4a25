#!/usr/bin/env bash
# Makes the Debian package as Debian builds its own: the program compiled and linked with
# the flags dpkg-buildflags gives (with every hardening feature: fortified libc calls,
# stack protector, PIE, full RELRO, bind-now), in a build tree of its own, so the
# developer build keeps its flags. Then cpack turns that tree into the .deb.
#   package.sh [-DVAR=VALUE...]   extra arguments go to cmake (e.g. -DHORLOGIX_MAINTAINER=...)
#   BUILD_DIR          the developer build (default: build); the package's tree goes below it
#   PACKAGE_BUILD_DIR  the package's build tree (default: BUILD_DIR/deb-tree)
#   PACKAGE_OUT        where the .deb is put (default: BUILD_DIR)
#   JOBS               how many compilers ninja runs at once (default: ninja's own)
# Prints the path of the package as its last line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$top/build"}
tree=${PACKAGE_BUILD_DIR:-"$build_dir/deb-tree"}
out=${PACKAGE_OUT:-"$build_dir"}

if ! command -v dpkg-buildflags >/dev/null 2>&1; then
  echo "error: dpkg-buildflags is missing; install dpkg-dev (tools/setup-deps.sh does)" >&2
  exit 1
fi
# dpkg-buildflags maps the working directory out of the debug paths (-ffile-prefix-map),
# so it is asked from the top of the checkout. CMake does not read CPPFLAGS: they go in
# front of the compiler flags, as debhelper does.
flag() { (cd "$top" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cxxflags="$(flag CPPFLAGS) $(flag CXXFLAGS)"
ldflags=$(flag LDFLAGS)

# Build type None: the flags are dpkg-buildflags' alone (no -O3, no -DNDEBUG of ours).
# The C++ library stays shared, as in the distribution's own packages (its fixes reach
# the program with libstdc++6's updates); -DHORLOGIX_STATIC_LIBSTDCXX=ON links it in.
mkdir -p "$tree"
cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DHORLOGIX_SANITIZE=OFF -DHORLOGIX_BENCH=OFF -DHORLOGIX_STATIC_LIBSTDCXX=OFF "$@" >"$tree/configure.log" 2>&1 ||
  { cat "$tree/configure.log" >&2; echo "error: configuring the package's build tree $tree failed" >&2; exit 1; }
# Only what the package holds; the tests are the developer build's.
ninja -C "$tree" ${JOBS:+-j "$JOBS"} horlogix horlogix-icons horlogix-package-docs >&2
rm -f "$tree"/horlogix_*.deb
(cd "$tree" && cpack -G DEB --config CPackConfig.cmake >cpack.log 2>&1) ||
  { cat "$tree/cpack.log" >&2; echo "error: cpack -G DEB failed in $tree" >&2; exit 1; }
package=$(ls "$tree"/horlogix_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || { cat "$tree/cpack.log" >&2; echo "error: cpack made no .deb in $tree" >&2; exit 1; }
mkdir -p "$out"
cp "$package" "$out/"
echo "$out/$(basename "$package")"
