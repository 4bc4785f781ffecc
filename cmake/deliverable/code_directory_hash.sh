#!/usr/bin/env bash
# Writes the SHA-256 of Kestrove.dylib's CodeDirectory (its cdhash), in hex,
# to OUTPUT: the stand-in host refuses a copy whose signature is another.
# Usage: code_directory_hash.sh LIBRARY OUTPUT (OBJDUMP: llvm-objdump)
set -euo pipefail
library="$1"
output="$2"
# big_endian_u32 OFFSET: the 4 bytes of the library at OFFSET.
big_endian_u32() {
  od -An -tu1 -j "$1" -N 4 "$library" | awk '{ printf "%.0f\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}
signature="$("$OBJDUMP" --macho --private-headers "$library" |
  awk '$2 == "LC_CODE_SIGNATURE" { found = 1 } found && $1 == "dataoff" { print $2; exit }')"
[ -n "$signature" ] || { echo "$library has no LC_CODE_SIGNATURE" >&2; exit 1; }
# The SuperBlob's first index entry is the CodeDirectory (type 0).
directory=$((signature + $(big_endian_u32 $((signature + 16)))))
length="$(big_endian_u32 $((directory + 4)))"
tail -c +$((directory + 1)) "$library" | head -c "$length" | sha256sum | awk '{ print $1 }' >"$output"
