#!/usr/bin/env bash
# One structural check of a cross-built library, read with LLVM's object tools.
# Usage: check_deliverable.sh CHECK LIBRARY
# The tools come from the environment: READOBJ, OBJDUMP, NM, STRINGS; the
# macOS checks also read the system library stub named by STUB. Prints what it
# found and exits non-zero when the check fails.
set -uo pipefail
check="$1"
library="$2"

fail() {
  echo "FAILED  $check: $1"
  exit 1
}
pass() {
  echo "ok      $check: $1"
  exit 0
}
# expect_list EXPECTED ACTUAL: both newline-separated, compared sorted.
expect_list() {
  local expected actual
  expected="$(printf '%s\n' "$1" | sed '/^$/d' | LC_ALL=C sort)"
  actual="$(printf '%s\n' "$2" | sed '/^$/d' | LC_ALL=C sort)"
  if [ "$expected" = "$actual" ]; then
    pass "$(echo "$actual" | paste -sd ' ')"
  fi
  fail "expected [$(echo "$expected" | paste -sd ' ')], found [$(echo "$actual" | paste -sd ' ')]"
}
# expect_line PATTERN TEXT: TEXT has a line matching the extended regex PATTERN.
expect_line() {
  local line
  if line="$(grep -m 1 -E "$1" <<<"$2")"; then pass "$(echo "$line" | sed 's/^ *//')"; fi
  fail "no line matching '$1'"
}

[ -f "$library" ] || fail "$library is missing"
headers="$("$READOBJ" --file-headers "$library" 2>&1)" || fail "not an object file: $headers"

case "$check" in
  # Kestrove.cdl64
  pe-format) expect_line '^Format: COFF-x86-64$' "$headers" ;;
  pe-machine) expect_line '^ *Machine: IMAGE_FILE_MACHINE_AMD64 ' "$headers" ;;
  pe32-plus) expect_line '^ *Magic: 0x20B$' "$headers" ;;
  pe-dll) expect_line '^ *IMAGE_FILE_DLL ' "$headers" ;;
  pe-entry-point)
    entry="$(sed -n 's/^ *AddressOfEntryPoint: //p' <<<"$headers")"
    [ -n "$entry" ] && [ "$((entry))" -ne 0 ] && pass "AddressOfEntryPoint $entry"
    fail "AddressOfEntryPoint is '${entry:-missing}'"
    ;;
  pe-exports)
    # One line per export; one without a name shows as its ordinal.
    expect_list "c4d_main" "$("$READOBJ" --coff-exports "$library" | awk '
      /^Export \{/ { inside = 1; name = ""; ordinal = "" }
      inside && $1 == "Ordinal:" { ordinal = $2 }
      inside && $1 == "Name:" { name = $2 }
      inside && /^\}/ { print (name != "" ? name : "ordinal-" ordinal); inside = 0 }')"
    ;;
  pe-imports)
    # One line per imported function, as DLL!function, delay-loaded ones included.
    expect_list "api-ms-win-crt-math-l1-1-0.dll!floor
api-ms-win-crt-math-l1-1-0.dll!fmod" "$("$READOBJ" --coff-imports "$library" | awk '
      /^(Import|DelayImport) \{/ { inside = 1; dll = "" }
      inside && $1 == "Name:" && dll == "" { dll = $2 }
      inside && $1 == "Symbol:" { print dll "!" $2 }
      /^\}/ { inside = 0 }')"
    ;;

  # Kestrove.dylib
  macho-format) expect_line '^Format: Mach-O 64-bit x86-64$' "$headers" ;;
  macho-cpu) expect_line '^ *CpuType: X86-64 ' "$headers" ;;
  macho-dylib) expect_line '^ *FileType: DynamicLibrary \(0x6\)$' "$headers" ;;
  macho-two-level) expect_line '^ *MH_TWOLEVEL ' "$headers" ;;
  macho-minimum-os)
    minimum="$("$OBJDUMP" --macho --private-headers "$library" | awk '
      $2 == "LC_VERSION_MIN_MACOSX" { found = 1 } $2 == "LC_BUILD_VERSION" { found = 2 }
      found == 1 && $1 == "version" { print $2; exit } found == 2 && $1 == "minos" { print $2; exit }')"
    [ -n "$minimum" ] && pass "macOS $minimum"
    fail "no minimum macOS version stated"
    ;;
  macho-libraries)
    expect_list "/usr/lib/libSystem.B.dylib" "$("$OBJDUMP" --macho --private-headers "$library" | awk '
      $1 == "cmd" { kind = $2 }
      $1 == "name" && kind ~ /^LC_(LOAD|LOAD_WEAK|REEXPORT|LAZY_LOAD|LOAD_UPWARD)_DYLIB$/ { print $2 }')"
    ;;
  macho-exports) expect_list "_c4d_main" "$("$OBJDUMP" --macho --exports-trie "$library" | awk '/^0x/ { print $2 }')" ;;
  macho-external-symbols) expect_list "_c4d_main" "$("$NM" -g --defined-only "$library" | awk '{ print $NF }')" ;;
  macho-undefined-in-stub)
    listed="$(sed -n 's/^ *symbols: *\[\(.*\)\] *$/\1/p' "$STUB" | tr ',' '\n' | tr -d ' ')"
    [ -n "$listed" ] || fail "the stub $STUB lists no symbols"
    undefined="$("$NM" -u "$library" | awk '{ print $NF }')"
    outside=""
    for symbol in $undefined; do
      grep -qxF "$symbol" <<<"$listed" || outside="$outside $symbol"
    done
    [ -z "$outside" ] && pass "$(echo "$undefined" | paste -sd ' ')"
    fail "not in the system library stub:$outside"
    ;;

  macho-code-signature)
    # An ad-hoc signature as macOS writes one: a SuperBlob whose CodeDirectory
    # hashes, with SHA-256, every 4 KiB page of the file before the signature.
    signature="$("$OBJDUMP" --macho --private-headers "$library" |
      awk '$2 == "LC_CODE_SIGNATURE" { found = 1 } found && $1 == "dataoff" { print $2; exit }')"
    [ -n "$signature" ] || fail "no LC_CODE_SIGNATURE"
    u32() { od -An -tu1 -j "$1" -N 4 "$library" | awk '{ printf "%.0f\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
    u8() { od -An -tu1 -j "$1" -N 1 "$library" | tr -d ' '; }
    [ "$(u32 "$signature")" = $((0xfade0cc0)) ] || fail "the signature at $signature is no SuperBlob"
    directory=$((signature + $(u32 $((signature + 16)))))
    [ "$(u32 $((signature + 12)))" = 0 ] || fail "the SuperBlob's first blob is not the CodeDirectory"
    [ "$(u32 "$directory")" = $((0xfade0c02)) ] || fail "no CodeDirectory magic at $directory"
    version="$(u32 $((directory + 8)))"
    [ "$version" -ge $((0x20001)) ] || fail "CodeDirectory version $version"
    hash_offset="$(u32 $((directory + 16)))"
    slots="$(u32 $((directory + 28)))"
    limit="$(u32 $((directory + 32)))"
    [ "$(u8 $((directory + 36)))" = 32 ] && [ "$(u8 $((directory + 37)))" = 2 ] || fail "the hashes are not SHA-256"
    [ "$(u8 $((directory + 39)))" = 12 ] || fail "the page size is not 4096"
    [ "$limit" = "$signature" ] || fail "the code limit $limit is not the signature's offset $signature"
    [ "$slots" = $(((limit + 4095) / 4096)) ] || fail "$slots page hashes for a code limit of $limit"
    for ((page = 0; page < slots; page++)); do
      size=$((limit - page * 4096 < 4096 ? limit - page * 4096 : 4096))
      actual="$(tail -c +$((page * 4096 + 1)) "$library" | head -c "$size" | sha256sum | awk '{ print $1 }')"
      recorded="$(od -An -tx1 -v -j $((directory + hash_offset + page * 32)) -N 32 "$library" | tr -d ' \n')"
      [ "$actual" = "$recorded" ] || fail "page $page does not match its hash"
    done
    cdhash="$(tail -c +$((directory + 1)) "$library" | head -c "$(u32 $((directory + 4)))" | sha256sum |
      awk '{ print $1 }')"
    [ "$cdhash" = "$(cat "$CDHASH")" ] || fail "the cdhash $cdhash is not the one recorded in $CDHASH"
    pass "ad-hoc, version $(printf '0x%x' "$version"), $slots SHA-256 page hashes up to $limit, cdhash $cdhash"
    ;;

  # Both: source positions are relative, forward-slash paths such as
  # "source/kestrove.cpp", nothing of the build machine's folders.
  source-positions)
    positions="$("$STRINGS" "$library" | grep -E '\.(cpp|h)$' || true)"
    odd="$(grep -vE '^(host|source)/[A-Za-z0-9_]+\.(cpp|h)$' <<<"$positions" || true)"
    [ -z "$odd" ] && pass "$(echo "${positions:-none}" | LC_ALL=C sort -u | paste -sd ' ')"
    fail "not relative with forward slashes: [$(echo "$odd" | paste -sd ' ')]"
    ;;
  *)
    echo "unknown check '$check'" >&2
    exit 2
    ;;
esac
