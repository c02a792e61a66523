#!/usr/bin/env bash
# Every screenshot the AppStream metainfo names is a picture committed under packaging/screenshots/,
# with the width and height the metainfo gives it, and has an English caption.
set -uo pipefail
root=$1
metainfo=$root/packaging/se.vorlen.Vorlen.metainfo.xml
fail() { echo "metainfo screenshots: $*" >&2; exit 1; }
images=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo")
[ -n "$images" ] || fail "no screenshots"
while IFS= read -r image; do
    url=$(sed -E 's/.*>([^<]*)<\/image>/\1/' <<<"$image")
    name=${url##*/packaging/screenshots/}
    [ "$name" != "$url" ] || fail "$url is not a picture of packaging/screenshots/"
    png=$root/packaging/screenshots/$name
    [ -f "$png" ] || fail "$url names $png, which is not in the repository"
    # Width and height of a PNG: big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3*256+$4 "x" $7*256+$8 }')
    width=$(sed -nE 's/.*width="([0-9]+)".*/\1/p' <<<"$image")
    height=$(sed -nE 's/.*height="([0-9]+)".*/\1/p' <<<"$image")
    [ "$dims" = "${width}x${height}" ] || fail "$name is $dims, the metainfo says ${width}x${height}"
done <<<"$images"
shots=$(grep -c '<screenshot[ >]' "$metainfo")
captions=$(grep -c '<caption>' "$metainfo")
[ "$shots" = "$captions" ] || fail "$shots screenshots but $captions English captions"
