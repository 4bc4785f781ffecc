#!/usr/bin/env bash
# Packs the two cross-built libraries and the resource folder into
# Kestrove.zip, laid out as the user unpacks it into the host's plug-in folder:
# Kestrove/Kestrove.cdl64, Kestrove/Kestrove.dylib, Kestrove/res/...
# The same tree gives the same bytes: sorted entries, fixed times and modes.
# Usage: scripts/package.sh [folder holding the libraries; the zip goes there too]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="${1:-$root/build/deliverables}"
archive="$folder/Kestrove.zip"

for library in Kestrove.cdl64 Kestrove.dylib; do
  if [ ! -f "$folder/$library" ]; then
    echo "$folder/$library is missing: build the deliverables first (scripts/deliverables.sh)" >&2
    exit 1
  fi
done

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/Kestrove"
cp "$folder/Kestrove.cdl64" "$folder/Kestrove.dylib" "$stage/Kestrove/"
# Everything the host reads from res/; notes for developers stay behind.
(cd "$root" && find res -type f ! -iname 'README*' ! -name '.*') | while read -r file; do
  mkdir -p "$stage/Kestrove/$(dirname "$file")"
  cp "$root/$file" "$stage/Kestrove/$file"
done

find "$stage/Kestrove" -type d -exec chmod 755 {} +
find "$stage/Kestrove" -type f -exec chmod 644 {} +
export TZ=UTC
find "$stage/Kestrove" -exec touch -h -d '2000-01-01 00:00:00' {} +
# -X leaves out the owner and extra time fields; the list fixes the order.
(cd "$stage" && find Kestrove | LC_ALL=C sort | zip -X -q -9 -@ "$stage/Kestrove.zip")
mv "$stage/Kestrove.zip" "$archive"
echo "$archive:"
zip -sf "$archive" | sed 's/^/  /'
