#!/bin/sh
# Writes the Debian changelog of a native package from CHANGELOG.md: each
# "## VERSION (YYYY-MM-DD)" heading starts an entry, each "- " item becomes a "  * "
# item, its indented continuation lines follow it; anything else is left out.
#   debian-changelog.sh CHANGELOG.md PACKAGE "MAINTAINER <MAIL>" OUTPUT
set -eu
input=$1 package=$2 maintainer=$3 output=$4
awk -v package="$package" -v maintainer="$maintainer" '
  function close_entry() {
    if (version != "") {
      cmd = "LC_ALL=C date -u -R -d " date "T12:00:00Z"
      cmd | getline stamp
      close(cmd)
      if (stamp == "") { print "bad date: " date > "/dev/stderr"; failed = 1; exit 1 }
      printf "\n -- %s  %s\n", maintainer, stamp
    }
  }
  /^## / {
    if (match($0, /^## [0-9][0-9.]*[^ ]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/) == 0) {
      print "changelog heading not in the form \"## VERSION (YYYY-MM-DD)\": " $0 > "/dev/stderr"; failed = 1; exit 1
    }
    close_entry()
    if (version != "") print ""
    version = $2
    date = substr($3, 2, 10)
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    next
  }
  version == "" { next }
  /^- / { printf "  * %s\n", substr($0, 3); next }
  /^  +[^ ]/ { sub(/^ +/, ""); printf "    %s\n", $0; next }
  END {
    if (failed) exit 1
    if (version == "") { print "no release heading in the changelog" > "/dev/stderr"; exit 1 }
    close_entry()
  }
' "$input" >"$output.new" || { rm -f "$output.new"; exit 1; }
mv "$output.new" "$output"
