#!/bin/sh
# The program must not load libsndfile or libasound at start (nor, through libsndfile,
# its codec libraries): they are opened when a sound is first decoded or played; nor
# fontconfig, opened only when a font is not in the match cache; nor HarfBuzz and
# FriBidi, opened when text beyond Latin is first drawn; nor FreeType, opened by the font
# work start-up runs on a thread of its own. Fails
# when the program lists one of them as NEEDED, or loads one through another library.
#   check-not-needed.sh PROGRAM
program=$1
lazy='libsndfile|libasound|libfontconfig|libfreetype|libharfbuzz|libfribidi'
needed=$(readelf -d "$program" 2>&1) || { echo "FAIL: readelf -d $program: $needed"; exit 1; }
# Without libc among them the listing was not read right, and the check would prove nothing.
echo "$needed" | grep -q 'NEEDED.*\[libc\.so' ||
  { echo "FAIL: no NEEDED entries read from $program:"; echo "$needed"; exit 1; }
failures=0
if echo "$needed" | grep -E "NEEDED.*\[($lazy)\."; then
  echo "FAIL: $program links the libraries above; they must be opened on first use"
  echo "      (src/platform/sound/*_library.cpp, src/platform/gdi/fontconfig_library.cpp,"
  echo "      src/platform/gdi/shaping_library.cpp, src/platform/gdi/freetype_library.cpp),"
  echo "      not linked into horlogix_platform"
  failures=1
fi
if [ "$failures" -eq 0 ] && ldd "$program" | grep -E "^[[:space:]]*($lazy)\."; then
  echo "FAIL: $program loads the libraries above at start, through another library"
  failures=1
fi
[ "$failures" -eq 0 ] && echo "$program starts without libsndfile, libasound, libfontconfig, libfreetype, libharfbuzz and libfribidi"
[ "$failures" -eq 0 ]
