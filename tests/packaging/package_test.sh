#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The Debian package made from the build's install rules: its name, version and fields, its
# dependencies worked out from the binaries, the files a desktop needs at their places, every
# program in the metadata's <provides>, and no error from lintian.
#
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
shopt -s nullglob
debs=("$work"/video-records_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one video-records_*.deb, found: $(ls "$work")"
deb=${debs[0]}
[ "$(basename "$deb")" = "video-records_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = video-records ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Homepage)" =~ ^https:// ]] || fail "Homepage: $(field Homepage)"
[ "$(field Description | wc -l)" -ge 2 ] || fail "no long description"
# From dpkg-shlibdeps, which reads the binaries; the platform plugin is named by hand.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for needed in libc6 libstdc++6 libqt6widgets6 libxlsxwriter4 libzip4 libexpat1 qt6-qpa-plugins; do
  grep -qxF "$needed" <<<"$depends" || fail "Depends lacks $needed: $(field Depends)"
done

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for path in \
  ./usr/bin/video-records \
  ./usr/bin/video-records-cli \
  ./usr/bin/video-records-catalogue \
  ./usr/share/man/man1/video-records-catalogue.1.gz \
  ./usr/share/applications/io.github.videorecords.VideoRecords.Catalogue.desktop \
  ./usr/share/man/man1/video-records-cli.1.gz \
  ./usr/share/applications/io.github.videorecords.VideoRecords.desktop \
  ./usr/share/icons/hicolor/scalable/apps/io.github.videorecords.VideoRecords.svg \
  ./usr/share/metainfo/io.github.videorecords.VideoRecords.metainfo.xml \
  ./usr/share/man/man1/video-records.1.gz \
  ./usr/share/doc/video-records/copyright \
  ./usr/share/doc/video-records/changelog.gz; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
# A software centre finds every program the package installs by the metadata's <provides>.
provided=$(dpkg-deb --fsys-tarfile "$deb" |
  tar -xOf - ./usr/share/metainfo/io.github.videorecords.VideoRecords.metainfo.xml)
for program in $(sed -n 's|^\./usr/bin/||p' "$work/contents"); do
  grep -qF "<binary>$program</binary>" <<<"$provided" || fail "the metadata does not provide $program"
done
# The changelog's newest entry is this version.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/video-records/changelog.gz | gzip -dc |
  head -n 1 | grep -qF "video-records ($version)" || fail "the changelog's newest entry is not $version"

# Errors fail; warnings and notes are shown for whoever reads the log.
report=$(lintian --info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$report" ] || echo "$report"
! grep -q '^E: ' <<<"$report" || fail "lintian reports errors"
echo "$(basename "$deb"): $(wc -l <"$work/contents") entries, lintian: no error"
