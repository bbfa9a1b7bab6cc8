#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The AppStream metadata a software centre lists the program by: it validates with no error and
# no warning (offline, as CI has no network), its newest release is the project's version, and
# the files it points into the tree are there: the desktop entry it launches and its screenshot.
#
# Usage: metainfo_test.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1
version=$2
metainfo=$source_dir/packaging/io.github.videorecords.VideoRecords.metainfo.xml

report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || {
  echo "FAIL: appstreamcli validate:" >&2
  echo "$report" >&2
  exit 1
}
if grep -Eq '^[EW]: ' <<<"$report"; then
  echo "FAIL: appstreamcli validate reports errors or warnings:" >&2
  echo "$report" >&2
  exit 1
fi

newest=$(grep -o -m 1 '<release version="[^"]*"' "$metainfo" | sed 's/.*"\(.*\)"/\1/')
[ "$newest" = "$version" ] || {
  echo "FAIL: the newest release is $newest, the project's version $version" >&2
  exit 1
}

launched=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$source_dir/packaging/$launched" ] || { echo "FAIL: no packaging/$launched" >&2; exit 1; }

# The screenshot's address names its place in the tree after the branch.
shots=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's|.*/main/\(.*\)</image>|\1|')
[ -n "$shots" ] || { echo "FAIL: no screenshot" >&2; exit 1; }
for shot in $shots; do
  [ -f "$source_dir/$shot" ] || { echo "FAIL: the screenshot $shot is not in the tree" >&2; exit 1; }
  read -r width height < <(grep -o "<image[^>]*>[^<]*$shot" "$metainfo" |
    sed 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/')
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  actual=$(od -An -tu1 -j16 -N8 "$source_dir/$shot" |
    awk '{ printf "%d %d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$actual" = "$width $height" ] || {
    echo "FAIL: $shot is $actual, the metadata says $width $height" >&2
    exit 1
  }
done
echo "$report"
